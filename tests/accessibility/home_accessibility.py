#!/usr/bin/python3
"""Drives the running program through its accessibility interface (AT-SPI),
as a screen reader user would, against one simulated device:

- every interactive control of the home page has a non-empty accessible name;
- toggling a zone's switch and setting its volume slider by accessibility
  actions send the same lines as the pointer would, and the screen then shows
  the device's values.

Run under dbus-run-session (a session bus of its own); starts its own Xvfb,
the accessibility bus, the simulator and velanto, and stops them again.
Usage: home_accessibility.py VELANTO DEVICESIM VELANTO_BOX"""
import json
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

ADDRESS = "127.0.0.250"
PROJECT_ID = "P1765000000000"
BANDS = [("B1", "60"), ("B2", "250"), ("B3", "1k"), ("B4", "3k"), ("B5", "6k"), ("B6", "16k")]
# Roles a user operates; each must carry a name.
INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_MENU_ITEM,
}
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)
    return condition


def wait_for(what, predicate, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.2)
    raise TimeoutError("timed out waiting for " + what)


# --- the store: one project with the simulated device, as velanto-box loads it

def channel(n):
    cid = f"CH{n}"
    return {"$type": "ChannelModel", "id": cid, "name": f"Input {n}", "flag": False, "volbase": 30,
            "virtualname": cid, "virtualname1": cid}


def zone(suffix, name, wrapper, side, ch, serial, mac):
    equalizer = {"$type": "EqualizerModel", "name": "Custom",
                 "frequencies": [{"$type": "Frequency", "id": b, "name": n, "value": 0} for b, n in BANDS]}
    return {"$type": "ZoneModel", "id": f"Z{suffix}", "name": name, "active": True, "volume": 50, "balance": 50,
            "equalizer": equalizer, "side": side, "wrapperId": wrapper, "channel": ch, "groupId": "",
            "maxVolumeLeft": 100, "maxVolumeRight": 100, "deviceSerial": serial, "deviceMacAddress": mac,
            "visible": True}


def project(mac, serial, count=4):
    wrappers, groups = [], []
    for n in range(1, count + 1):
        ch, w, name = channel(n), f"ZW{n}", f"Zona {n}"
        wrappers.append({"$type": "ZoneWrapperModel", "id": w, "mode": "stereo",
                         "zone": zone(n, name, w, "undefined", ch, serial, mac),
                         "monoZones": {"$type": "MonoZones",
                                       "left": zone(f"{n}L", name + "L", w, "left", ch, serial, mac),
                                       "right": zone(f"{n}R", name + "R", w, "right", ch, serial, mac)}})
        groups.append({"$type": "ZoneGroupModel", "id": f"G{n}", "name": f"Grupo {n}", "zones": []})
    device = {"$type": "DeviceModel", "serialNumber": serial, "name": "Master 1", "ip": ADDRESS,
              "zoneWrappers": wrappers, "groups": groups, "version": "1.23", "type": "master",
              "projectName": "Casa", "active": True, "projectId": PROJECT_ID, "macAddress": mac,
              "channels": [channel(n) for n in range(1, count + 1)]}
    return {"entries": [{"key": "projects", "value": [{"$type": "ProjectModel", "id": PROJECT_ID, "name": "Casa",
                                                       "devices": [device]}]},
                        {"key": "lastProjectId", "value": PROJECT_ID},
                        {"key": "expandedViewMode", "value": False}]}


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


# --- the accessibility tree

def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == name:
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def find(app, role, name):
    for node in walk(app):
        if node.getRole() == role and node.name == name:
            return node
    return None


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return {}
    return {action.getName(i): i for i in range(action.nActions)}


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def wire_lines(log_path, word):
    with open(log_path, encoding="utf-8", errors="replace") as log:
        return [line.split(">>> ", 1)[1].strip() for line in log if ">>> " + word in line]


def main():
    velanto, devicesim, velanto_box = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="velanto-a11y-")
    documents = os.path.join(work, "documents")
    os.makedirs(documents)
    started = []
    try:
        read_display, write_display = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_display), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"], pass_fds=[write_display], stderr=subprocess.DEVNULL)
        started.append(xvfb)
        os.close(write_display)
        display = ":" + os.read(read_display, 16).decode().strip()
        os.environ["DISPLAY"] = display

        launcher = next(p for p in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                        if os.path.exists(p))
        started.append(subprocess.Popen([launcher, "--launch-immediately"]))
        time.sleep(1)

        sim = Simulator(devicesim)
        started.append(sim.process)
        project_file = os.path.join(work, "project.json")
        with open(project_file, "w", encoding="utf-8") as out:
            json.dump(project(sim.mac, sim.serial), out, ensure_ascii=False)
        subprocess.run([velanto_box, "load", project_file, os.path.join(documents, "orvana_db.box")], check=True,
                       stdout=subprocess.DEVNULL)

        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   VELANTO_DOCUMENTS_DIR=documents, VELANTO_LOG_DIR=work)
        app_process = subprocess.Popen([velanto], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started.append(app_process)
        log_path = os.path.join(work, "velanto.log")

        app = wait_for("velanto on the accessibility bus", lambda: application("velanto"), 30)
        opener = wait_for("the home page", lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, "Abrir Zona 1"), 30)
        # The first sync is done when every zone was asked for its volume.
        wait_for("the first sync", lambda: wire_lines(log_path, "qz_vol_get"), 20)
        time.sleep(1)

        # Every interactive control has a name.
        unnamed = [f"{n.getRoleName()} under {n.parent.name if n.parent else '?'}" for n in walk(app)
                   if n.getRole() in INTERACTIVE and not n.name.strip()]
        check(not unnamed, "interactive controls without a name: " + "; ".join(unnamed))
        for name in ("Desativar todas as zonas", "Buscar", "Menu", "Volume Zona 1"):
            check(any(n.name == name for n in walk(app)), f"no control named {name!r}")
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
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
