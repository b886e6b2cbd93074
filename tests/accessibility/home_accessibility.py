#!/usr/bin/python3
"""Drives the running program through its accessibility interface (AT-SPI),
as a screen reader user would, against one simulated device:

- every interactive control of the home page has a non-empty accessible name;
- toggling a zone's switch and setting its volume slider by accessibility
  actions send the same lines as the pointer would, and the screen then shows
  the device's values;
- the technician access sheet's code field is heard as "Senha".

Run under dbus-run-session (a session bus of its own); starts its own Xvfb,
the accessibility bus, the simulator and velanto, and stops them again.
Usage: home_accessibility.py VELANTO DEVICESIM VELANTO_BOX"""
import json
import os
import subprocess
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "demo"))
from make_project import box, device  # noqa: E402
from atspi_util import (Processes, StartFailure, actions, application, check, checked, find, conclude, press,
                        start_display, start_velanto, unnamed, wait_for, wait_for_velanto, walk, wire_lines)

ADDRESS = "127.0.0.250"
PROJECT_ID = "P1765000000000"


# --- the store: one project with the simulated device, as velanto-box loads it

def project(mac, serial, count=4):
    master = device(ADDRESS, count, "master", "Master 1", mac, serial, project_id=PROJECT_ID, project_name="Casa")
    return box([master], project_id=PROJECT_ID, project_name="Casa",
               entries=[{"key": "expandedViewMode", "value": False}])


# --- the simulator, asked for its state through its control input

class Simulator:
    def __init__(self, program):
        self.process = subprocess.Popen([program, "--device", f"{ADDRESS},RA4z4,master"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        line = self.process.stdout.readline().split()
        if len(line) < 5 or line[0] != "device":
            raise RuntimeError("devicesim did not start: " + " ".join(line))
        self.mac, self.serial = line[3], line[4]

    def zone(self, zone_id):
        """(power, volume) of a zone as the device holds it."""
        self.process.stdin.write(f"state {ADDRESS}\n")
        while True:
            fields = self.process.stdout.readline().split()
            if not fields:
                raise RuntimeError("devicesim ended")
            if fields[0] == zone_id and fields[1] == "power":
                state = (fields[2] == "on", int(fields[6]))
            if fields[0] == "pairs:":
                return state

    def stop(self):
        self.process.stdin.write("quit\n")
        self.process.stdin.flush()
        self.process.wait(10)


def main():
    velanto, devicesim, velanto_box = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="velanto-a11y-")
    documents = os.path.join(work, "documents")
    os.makedirs(documents)
    processes = Processes()
    try:
        display = start_display(processes, work)

        sim = Simulator(devicesim)
        processes.add(sim.process)
        project_file = os.path.join(work, "project.json")
        with open(project_file, "w", encoding="utf-8") as out:
            json.dump(project(sim.mac, sim.serial), out, ensure_ascii=False)
        subprocess.run([velanto_box, "load", project_file, os.path.join(documents, "orvana_db.box")], check=True,
                       stdout=subprocess.DEVNULL)

        output = os.path.join(work, "output.txt")
        process = start_velanto(processes, display, velanto, output,
                                {"VELANTO_DOCUMENTS_DIR": documents, "VELANTO_LOG_DIR": work})
        log_path = os.path.join(work, "velanto.log")

        app = wait_for_velanto(process, output, lambda: application("velanto"))
        opener = wait_for("the home page", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Abrir Zona 1"), 30)
        # The first sync has gone out when the balances were asked for; what is
        # sent from now on follows it on the same connection.
        wait_for("the first sync", lambda: wire_lines(log_path, "qz_bal_get"), 20)

        # Every interactive control has a name.
        nameless = unnamed(app)
        check(not nameless, "interactive controls without a name: " + "; ".join(nameless))
        for name in ("Desativar todas as zonas", "Buscar", "Menu", "Volume Zona 1"):
            check(any(n.name == name for n in walk(app)), f"no control named {name!r}")
        # The project's button says what it opens, not the project's name alone.
        check(find(app, pyatspi.ROLE_PUSH_BUTTON, "Projeto Casa") is not None, "no button named 'Projeto Casa'")
        check(find(app, pyatspi.ROLE_PUSH_BUTTON, "Casa") is None, "a button named by the project's name alone")
        check("Press" in actions(opener) or "press" in actions(opener), "the row has no press action")

        # The zone's switch, toggled as assistive technology does.
        switch = find(app, pyatspi.ROLE_CHECK_BOX, "Zona 1") or find(app, pyatspi.ROLE_TOGGLE_BUTTON, "Zona 1")
        check(switch is not None, "no switch named 'Zona 1'")
        power, volume = sim.zone("Z1")
        names = actions(switch)
        toggle = next((names[n] for n in names if n.lower() == "toggle"), None)
        check(toggle is not None, f"the switch offers no toggle action ({list(names)})")
        switch.queryAction().doAction(toggle)
        wanted = "off" if power else "on"
        expected = f"qz_power_set,{sim.mac},Z1,{wanted}"
        wait_for("the power line", lambda: expected in wire_lines(log_path, "qz_power_set"))
        wait_for("the device switched", lambda: sim.zone("Z1")[0] == (not power))
        check(wait_for("the switch showing the device", lambda: checked(switch) == (not power) or None, 5),
              "the switch does not show the device's state")
        check(wire_lines(log_path, "qz_power_set") == [expected],
              f"power lines sent: {wire_lines(log_path, 'qz_power_set')}")

        # The compact row's volume slider, set through the value interface.
        slider = find(app, pyatspi.ROLE_SLIDER, "Volume Zona 1")
        check(slider is not None, "no slider named 'Volume Zona 1'")
        target = volume + 7
        slider.queryValue().currentValue = target
        expected = f"qz_vol_set,{sim.mac},Z1,{target}"
        wait_for("the volume line", lambda: expected in wire_lines(log_path, "qz_vol_set"))
        wait_for("the device's volume", lambda: sim.zone("Z1")[1] == target)
        check(round(slider.queryValue().currentValue) == target, "the slider does not show the device's volume")
        check(wire_lines(log_path, "qz_vol_set") == [expected],
              f"volume lines sent: {wire_lines(log_path, 'qz_vol_set')}")

        # The technician access sheet, from the options drawer: its code field
        # reaches the bus with what a screen reader says of it.
        check(press(wait_for("the menu button", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Menu"))),
              "'Menu' offers no press action")
        check(press(wait_for("the technician entry", lambda: find(app, None, "Acesso Técnico"))),
              "'Acesso Técnico' offers no press action")
        code = wait_for("the code field", lambda: find(app, pyatspi.ROLE_PASSWORD_TEXT, None))
        check("Senha" in (code.name, code.description),
              f"the code field is heard as {code.name!r} / {code.description!r}, not 'Senha'")
        nameless = unnamed(app)
        check(not nameless, "controls without a name on the technician sheet: " + "; ".join(nameless))
    except (StartFailure, TimeoutError) as error:
        check(False, str(error))
    finally:
        processes.stop_all()
    return conclude(work, "logs and outputs")


if __name__ == "__main__":
    sys.exit(main())
