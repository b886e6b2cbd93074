#!/usr/bin/python3
"""The whole journey of an installation, end to end, on the real program:
velanto under Xvfb, driven through its accessibility interface (AT-SPI) as a
screen reader user would, with three simulated devices (devicesim) and the
share service stand-in (sharesrv) as separate processes, starting from an
empty documents folder:

1. start-up lands on the configuration list; technician access refuses a
   wrong code and opens the scanner with the right one;
2. a project "Casa" and its three devices, each added through the scanner's
   sheets (the store then holds them, and the slaves' input links);
3. on the master's configuration page: zone 2 to mono, zone 1 renamed, a
   maximum volume confirmed; then to the home page;
4. on the home page: a zone switched off and its volume set, a preset chosen,
   a change made by another controller shown, the renamed zone searched;
5. the project shared and, in a second run with another empty documents
   folder, imported by its code: the imported project is the shared one;
6. neither run's log holds a binding loop or another QML warning.

Each step is checked on the screen and, where it has an effect there, on the
wire (the simulator's state, velanto's log) or in the store (velanto-box).
Every wait is bounded and waits for a condition.

Run under dbus-run-session (a session bus of its own); starts its own Xvfb
and accessibility bus and stops everything it started.
Usage: journey.py VELANTO DEVICESIM SHARESRV VELANTO_BOX"""
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))

import pyatspi  # noqa: E402
from atspi_util import (Processes, StartFailure, application_of, check, checked, conclude, do_action,  # noqa: E402
                        dump, find, names, press, set_value, showing, start_display, start_velanto, tail, text,
                        type_text, unnamed, value, wait_for, wait_for_velanto, walk, wire_lines)

MASTER, SLAVE1, SLAVE2 = "127.0.3.1", "127.0.3.2", "127.0.3.3"
DEVICES = [(MASTER, "RE8r8", "master"), (SLAVE1, "RE8r8", "slave"), (SLAVE2, "RA4z4", "slave")]
ACCESS_CODE = "5821"
WRONG_CODE = "1234"
ZONE1_NAME = "Sala de TV"
# The preset's band levels as the wire carries them (tenths of a decibel).
JAZZ = [10, 0, 20, 30, 20, 10]

BUTTON = pyatspi.ROLE_PUSH_BUTTON
CHECK_BOX = pyatspi.ROLE_CHECK_BOX
LABEL = pyatspi.ROLE_LABEL
SLIDER = pyatspi.ROLE_SLIDER
TEXT = pyatspi.ROLE_TEXT
ITEM = pyatspi.ROLE_LIST_ITEM
# What the QML engine writes when a screen goes wrong: binding loops, errors in
# a binding or a handler, anything it says about a line of a QML file.
QML_WARNING = re.compile(r"Binding loop|\.qml:\d+|TypeError|ReferenceError|QML [A-Za-z]+:")


# --- the simulated devices, asked through their control input

class Devices:
    def __init__(self, program):
        arguments = [program, "--announce-every", "0.5"]
        for address, model, mode in DEVICES:
            arguments += ["--device", f"{address},{model},{mode}"]
        self.process = subprocess.Popen(arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        bufsize=1)
        self.mac = {}
        for _ in DEVICES:
            fields = self.process.stdout.readline().split()
            if len(fields) < 5 or fields[0] != "device":
                raise RuntimeError("devicesim did not start: " + " ".join(fields))
            self.mac[fields[1]] = fields[3]

    def command(self, line):
        self.process.stdin.write(line + "\n")

    def state(self, address):
        """The device's state report: {"expansion": "master", "zones": {"Z1": {"power": "on",
        "volume": 50, "eq": [...]}}, "pairs": {"Z1": ("stereo", "100/100")}}."""
        self.command(f"state {address}")
        state = {"zones": {}, "pairs": {}}
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("devicesim ended")
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "expansion":
                state["expansion"] = fields[1].rstrip(",")
            elif fields[0] == "pairs:":
                for pair in line.split(":", 1)[1].split(";"):
                    parts = pair.split()  # Z1 stereo max 100/100
                    state["pairs"][parts[0]] = (parts[1], parts[3])
            elif fields[0] == "base" and fields[1] == "volumes:":
                return state
            elif len(fields) >= 11 and fields[1] == "power":
                state["zones"][fields[0]] = {"power": fields[2], "volume": int(fields[6]),
                                             "eq": [int(level) for level in fields[10].split(",")]}


# --- the store

def dump_store(velanto_box, documents):
    output = subprocess.run([velanto_box, "dump", os.path.join(documents, "orvana_db.box")], check=True,
                            capture_output=True, text=True).stdout
    return {entry["key"]: entry["value"] for entry in json.loads(output)["entries"]}


def shared_file(velanto_box, work, code):
    """The file the share service keeps for `code`, as uploaded: the store it
    came from may change afterwards (a device read renames an equaliser)."""
    output = subprocess.run([velanto_box, "dump", os.path.join(work, "shared", code)], check=True,
                            capture_output=True, text=True).stdout
    return {entry["key"]: entry["value"] for entry in json.loads(output)["entries"]}


def stored_projects(velanto_box, documents):
    if not os.path.exists(os.path.join(documents, "orvana_db.box")):
        return []
    return dump_store(velanto_box, documents).get("projects", [])


# --- velanto

class Velanto:
    def __init__(self, program, processes, display, work, name, environment):
        self.documents = os.path.join(work, name, "documents")
        self.logs = os.path.join(work, name)
        os.makedirs(self.documents)
        self.output = os.path.join(self.logs, "output.txt")
        self.process = start_velanto(processes, display, program, self.output,
                                     dict(environment, VELANTO_DOCUMENTS_DIR=self.documents,
                                          VELANTO_LOG_DIR=self.logs))
        self.log = os.path.join(self.logs, "velanto.log")
        self.app = wait_for_velanto(self.process, self.output, self._application)

    def _application(self):
        return application_of(self.process.pid)

    def sent(self, word):
        return wire_lines(self.log, word) if os.path.exists(self.log) else []

    def log_text(self):
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return log.read()

    def stop(self, processes):
        processes.stop(self.process)

    def check_screens_warned_nothing(self):
        """No binding loop and no other warning of the QML engine in the
        program's log: each is a screen that did not lay out or run as written."""
        if not os.path.exists(self.log):
            return
        warned = [line.rstrip() for line in self.log_text().splitlines() if QML_WARNING.search(line)]
        check(not warned, f"{len(warned)} QML warning(s) in {self.log}:\n  " + "\n  ".join(warned[:20]))


def shown(app, role, name, timeout=20.0):
    return wait_for(f"{name!r} on the screen", lambda: find(app, role, name), timeout)


def gone(app, role, name, timeout=20.0):
    wait_for(f"{name!r} gone from the screen", lambda: find(app, role, name) is None, timeout)


def idle(app, timeout=30.0):
    """The page's loading barrier is down."""
    wait_for("the page to finish loading", lambda: find(app, None, "Carregando") is None, timeout)


def press_named(app, role, name, timeout=20.0):
    node = shown(app, role, name, timeout)
    check(press(node), f"{name!r} offers no press action")
    return node


def all_named(app, where):
    nameless = unnamed(app)
    check(not nameless, f"controls without a name on {where}: " + "; ".join(nameless))


def field(app, role, name=None, timeout=20.0):
    """A text field by its role (and name): Qt 6.4 does not pass the name of a
    password field on."""
    return wait_for(f"a field {name or ''}", lambda: find(app, role, name), timeout)


# --- the steps

def technician_access(app):
    """Step 1: the access sheet refuses a wrong code and takes the right one."""
    code = field(app, pyatspi.ROLE_PASSWORD_TEXT)
    type_text(code, WRONG_CODE)
    press_named(app, BUTTON, "Acessar")
    shown(app, pyatspi.ROLE_ALERT, "Senha inválida", 10)
    check(find(app, LABEL, "Acesso Técnico") is None, "a wrong code opened the scanner")
    type_text(code, ACCESS_CODE)
    gone(app, pyatspi.ROLE_ALERT, "Senha inválida", 10)
    press_named(app, BUTTON, "Acessar")


def add_device(app, run, devices, address, slot, project=None):
    """Step 2, one device: through the scanner's sheets, into its slot; its
    configuration page opens, and "Voltar" comes back."""
    if project:
        press_named(app, BUTTON, "Adicionar projeto")
        press_named(app, ITEM, project)
    press_named(app, ITEM, address)
    # Qt 6.4 gives the chips the role of their control (a button), not the one
    # they ask for, and tells no control's disabled state.
    chip = press_named(app, BUTTON, slot)
    wait_for(f"the slot {slot} chosen", lambda: checked(chip), 5)
    all_named(app, "the slot sheet")
    press_named(app, BUTTON, "Adicionar")
    shown(app, LABEL, "Configuração do dispositivo", 20)
    # The page shows the device it was opened for.
    device_name = field(app, pyatspi.ROLE_TEXT, "Nome do dispositivo")
    wait_for(f"the configuration of {slot}", lambda: text(device_name) == slot, 20)
    press_named(app, BUTTON, "Voltar")
    gone(app, LABEL, "Configuração do dispositivo")
    shown(app, LABEL, "Acesso Técnico")
    wait_for(f"{slot} on the scanner page", lambda: find(app, BUTTON, slot), 10)
    # The device was told its role.
    mode = "master" if slot == "Master 1" else "slave"
    check(f"qz_exp_mode_set,{devices.mac[address]},{mode}" in run.sent("qz_exp_mode_set"),
          f"{address} was not set to {mode}")
    check(devices.state(address)["expansion"] == mode, f"{address} does not play {mode}")


def check_store_after_setup(velanto_box, documents, devices):
    """Step 2 in the store: one project, three devices in their slots with
    their models, and the slaves linked to the master's last two inputs."""
    projects = stored_projects(velanto_box, documents)
    if not check(len(projects) == 1 and projects[0]["name"] == "Casa",
                 f"stored projects: {[p.get('name') for p in projects]}"):
        return
    stored = {d["ip"]: d for d in projects[0]["devices"]}
    expected = {MASTER: ("Master 1", "master", 8), SLAVE1: ("Slave 1", "slave", 8), SLAVE2: ("Slave 2", "slave", 4)}
    for address, (name, kind, zones) in expected.items():
        device = stored.get(address)
        if not check(device is not None, f"the device {address} is not stored"):
            continue
        check((device["name"], device["type"], len(device["zoneWrappers"]), device["macAddress"])
              == (name, kind, zones, devices.mac[address]),
              f"{address} stored as {device['name']!r}, {device['type']}, {len(device['zoneWrappers'])} zones, "
              f"MAC {device['macAddress']}")
    master = stored.get(MASTER)
    if master:
        links = [(c["id"], c["virtualname"], c["virtualname1"]) for c in master["channels"][-2:]]
        check(links == [("CH7", f"{devices.mac[SLAVE1]}-CH7", f"{devices.mac[SLAVE2]}-CH3"),
                        ("CH8", f"{devices.mac[SLAVE1]}-CH8", f"{devices.mac[SLAVE2]}-CH4")],
              f"the master's link inputs: {links}")


def pair_control(app, pair, role, name):
    """The first control named `name` after the title of output pair `pair`
    on the device configuration page (the order a screen reader reads)."""
    after_title = False
    for node in walk(app):
        if not showing(node):
            continue
        if node.getRole() in (pyatspi.ROLE_HEADING, LABEL) and node.name.startswith("Zona "):
            after_title = node.name == f"Zona {pair}"
        elif after_title and node.getRole() == role and node.name == name:
            return node
    return None


def stored_device(velanto_box, documents, address):
    for project in stored_projects(velanto_box, documents):
        for device in project["devices"]:
            if device["ip"] == address:
                return device
    return None


def configure_master(app, run, devices, velanto_box):
    """Step 3: zone 2 to mono, zone 1 renamed, zone 1's maximum volumes."""
    mac = devices.mac[MASTER]
    press_named(app, BUTTON, "Zonas")
    mode = wait_for("pair 2's mode", lambda: pair_control(app, 2, CHECK_BOX, "Modo estéreo"))
    check(checked(mode), "pair 2 is not shown as stereo")
    check(do_action(mode, "toggle"), "the mode switch offers no toggle action")
    wait_for("Z2 mono at the device", lambda: devices.state(MASTER)["pairs"]["Z2"][0] == "mono")
    wait_for("the device's MONO reply", lambda: f"qz_zone_mode_set,{mac},Z2,MONO" in run.log_text())
    check(f"qz_zone_mode_set,{mac},Z2,mono" in run.sent("qz_zone_mode_set"), "no mono line for Z2")
    wait_for("the halves' name rows", lambda: find(app, TEXT, "Z2L") and find(app, TEXT, "Z2R"))
    check(not checked(mode), "pair 2's switch still shows stereo")
    all_named(app, "the device configuration page")

    press(wait_for("pair 1's edit button", lambda: pair_control(app, 1, BUTTON, "Editar")))
    name = wait_for("pair 1's name field", lambda: pair_control(app, 1, TEXT, "Nome da zona"))
    save = wait_for("pair 1's save button", lambda: pair_control(app, 1, BUTTON, "Salvar"))
    type_text(name, ZONE1_NAME)
    press(save)
    wait_for("pair 1 out of editing", lambda: pair_control(app, 1, BUTTON, "Editar"))
    wait_for("the new name in the store", lambda: stored_device(velanto_box, run.documents, MASTER)
             ["zoneWrappers"][0]["zone"]["name"] == ZONE1_NAME)
    check(text(name) == ZONE1_NAME, f"pair 1's field shows {text(name)!r}")

    press(wait_for("pair 1's MÁX button", lambda: pair_control(app, 1, BUTTON, "MÁX")))
    left, right = shown(app, SLIDER, "Volume Z1L"), shown(app, SLIDER, "Volume Z1R")
    set_value(left, 80)
    set_value(right, 70)
    wait_for("the maxima on the sliders", lambda: round(value(left)) == 80 and round(value(right)) == 70, 5)
    check(not run.sent("qz_lim_per_set"), "moving the maximum sliders sent lines")
    press_named(app, BUTTON, "Confirmar")
    wait_for("the maxima at the device", lambda: devices.state(MASTER)["pairs"]["Z1"][1] == "80/70")
    check(run.sent("qz_lim_per_set") == [f"qz_lim_per_set,{mac},Z1L,80", f"qz_lim_per_set,{mac},Z1R,70"],
          f"maximum lines sent: {run.sent('qz_lim_per_set')}")
    gone(app, SLIDER, "Volume Z1L")


def use_home_page(app, run, devices):
    """Step 4: a zone off, its volume, a preset, a change from another
    controller, the search."""
    mac = devices.mac[MASTER]
    power = shown(app, CHECK_BOX, ZONE1_NAME, 30)
    # The page reads the devices once it is shown; commands go out after that.
    wait_for("the home page's first read", lambda: f"qz_bal_get,{mac},ZALL" in run.sent("qz_bal_get"))
    wait_for("the zone shown on", lambda: checked(power))
    check(do_action(power, "toggle"), "the zone's switch offers no toggle action")
    wait_for("Z1 off at the device", lambda: devices.state(MASTER)["zones"]["Z1"]["power"] == "off")
    wait_for("the switch showing the zone off", lambda: not checked(power), 5)

    volume = shown(app, SLIDER, "Volume " + ZONE1_NAME)
    set_value(volume, 35)
    wait_for("Z1's volume at the device", lambda: devices.state(MASTER)["zones"]["Z1"]["volume"] == 35)
    check(f"qz_vol_set,{mac},Z1,35" in run.sent("qz_vol_set"), f"volume lines: {run.sent('qz_vol_set')}")
    check(round(value(volume)) == 35, f"the slider shows {value(volume)}")

    # A preset, from the expanded view of the zone.
    press_named(app, BUTTON, "Abrir " + ZONE1_NAME)
    shown(app, BUTTON, f"Master 1 - {ZONE1_NAME}")
    press_named(app, BUTTON, "Flat")
    press_named(app, ITEM, "Jazz")
    shown(app, BUTTON, "Jazz")
    all_named(app, "the expanded view")
    wait_for("the Jazz bands at the device", lambda: devices.state(MASTER)["zones"]["Z1"]["eq"] == JAZZ)
    bands = [f"qz_eq_set,{mac},Z1,B{k},{level}" for k, level in enumerate(JAZZ, 1)]
    check([line for line in run.sent("qz_eq_set,") if line in bands] == bands,
          f"band lines sent: {run.sent('qz_eq_set,')}")

    # A change made by another controller reaches the screen.
    devices.command(f"announce {MASTER} qz_vol_set Z1 42")
    card = shown(app, SLIDER, "Volume")
    wait_for("the announced volume on the screen", lambda: round(value(card)) == 42)

    # The search, from the compact view.
    press_named(app, BUTTON, "Voltar")
    gone(app, BUTTON, f"Master 1 - {ZONE1_NAME}")
    press_named(app, BUTTON, "Buscar")
    search = field(app, TEXT, "Buscar")
    type_text(search, "sala")
    wait_for("only the renamed zone listed",
             lambda: [n for n in names(app, BUTTON) if n.startswith("Abrir ")] == ["Abrir " + ZONE1_NAME])


def share(app):
    """Step 5, first run: the options drawer shares the project; the dialog shows its code."""
    press_named(app, BUTTON, "Menu")
    press_named(app, ITEM, "Compartilhar")
    code = wait_for("the share code", lambda: next(
        (n for n in names(app) if re.fullmatch(r"QZ-[0-9A-Z]{8}", n)), None), 30)
    shown(app, None, "QR code do código " + code, 5)
    return code


def import_project(app, code):
    """Step 5, second run: the configuration list's options lead to the import page."""
    shown(app, LABEL, "Você ainda não possui dispositivos", 30)
    press_named(app, BUTTON, "Mais opções")
    press_named(app, ITEM, "Importar projeto")
    type_text(field(app, TEXT, "Código"), code[len("QZ-"):])
    all_named(app, "the import page")
    press_named(app, BUTTON, "Importar")
    # Done, the page closes by itself; the list shows the project's devices.
    gone(app, TEXT, "Código", 30)
    shown(app, BUTTON, "Finalizar configurações")
    for slot in ("Master 1", "Slave 1", "Slave 2"):
        shown(app, BUTTON, slot, 5)


def differences(shared, imported, path):
    if isinstance(shared, dict) and isinstance(imported, dict):
        found = []
        for key in sorted(set(shared) | set(imported)):
            found += differences(shared.get(key), imported.get(key), f"{path}.{key}")
        return found
    if isinstance(shared, list) and isinstance(imported, list) and len(shared) == len(imported):
        found = []
        for i, (a, b) in enumerate(zip(shared, imported)):
            found += differences(a, b, f"{path}[{i}]")
        return found
    return [] if shared == imported else [f"{path}: {shared!r} shared, {imported!r} imported"]


def compare_projects(shared, imported):
    """The imported project against the shared one, record by record."""
    if not check(len(shared) == 1 and len(imported) == 1,
                 f"{len(shared)} project(s) shared, {len(imported)} imported"):
        return
    found = differences(shared[0], imported[0], "project")
    check(not found, "the imported project differs: " + "; ".join(found[:10]))
    # Not equal by accident: the shared project is the one this journey made.
    master = next((d for d in shared[0]["devices"] if d["ip"] == MASTER), None)
    check(master is not None and master["zoneWrappers"][0]["zone"]["name"] == ZONE1_NAME
          and master["zoneWrappers"][1]["mode"] == "mono", "the shared project lacks the master's configuration")


def failed_step(current, error):
    """A step that did not happen: says which, and what the program showed or
    why it ended."""
    check(False, str(error))
    if current is not None and current.process.poll() is not None:
        print(f"velanto ended with status {current.process.returncode}; its last output:\n" + tail(current.output))
    elif current is not None:
        print("The screen when it failed:")
        dump(current.app)


def start_services(processes, work, devicesim, sharesrv):
    """The virtual display, the simulated devices and the share service; the program's environment."""
    display = start_display(processes, work)
    devices = Devices(devicesim)
    processes.add(devices.process)
    share_service = processes.add(subprocess.Popen(
        [sharesrv, "--listen", "127.0.0.1:0", "--storage", os.path.join(work, "shared")],
        stdout=subprocess.PIPE, text=True))
    ready = share_service.stdout.readline().split()
    if ready[:3] != ["sharesrv", "listening", "on"]:
        raise RuntimeError("sharesrv did not start: " + " ".join(ready))
    base = ready[3].rstrip("/") + "/orvanaprofile/"
    environment = {"VELANTO_TECH_ACCESS_DIGEST": hashlib.md5(ACCESS_CODE.encode()).hexdigest(),
                   "VELANTO_UPLOAD_URL": base + "upload", "VELANTO_SHARE_BASE_URL": base + "files/"}
    return display, devices, environment


def main():
    velanto_program, devicesim, sharesrv, velanto_box = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix="velanto-journey-")
    processes = Processes()
    current = None
    try:
        display, devices, environment = start_services(processes, work, devicesim, sharesrv)

        first = current = Velanto(velanto_program, processes, display, work, "first", environment)
        app = first.app

        # 1. The configuration list of an empty store; technician access.
        shown(app, LABEL, "Você ainda não possui dispositivos", 30)
        press_named(app, BUTTON, "Iniciar configuração")
        technician_access(app)
        shown(app, LABEL, "Acesso Técnico")
        # With no project, the scanner opens the project list by itself.
        press_named(app, BUTTON, "Novo")

        # 2. The project and its three devices.
        name = field(app, pyatspi.ROLE_TEXT, "Nome")
        type_text(name, "Casa")
        press_named(app, BUTTON, "Adicionar")
        add_device(app, first, devices, MASTER, "Master 1")
        add_device(app, first, devices, SLAVE1, "Slave 1", project="Casa")
        add_device(app, first, devices, SLAVE2, "Slave 2", project="Casa")
        check_store_after_setup(velanto_box, first.documents, devices)
        press_named(app, BUTTON, "Voltar")
        gone(app, LABEL, "Acesso Técnico")
        shown(app, BUTTON, "Finalizar configurações")

        # 3. The master's configuration, from the configuration list.
        press_named(app, BUTTON, "Master 1")
        type_text(field(app, pyatspi.ROLE_PASSWORD_TEXT), ACCESS_CODE)
        reads = len(first.sent("qz_leds_cfg_get," + devices.mac[MASTER]))
        press_named(app, BUTTON, "Acessar")
        device_name = field(app, pyatspi.ROLE_TEXT, "Nome do dispositivo")
        wait_for("the master's configuration", lambda: text(device_name) == "Master 1")
        # The page reads the device under its loading barrier (its last question
        # is the model); a screen reader user waits for it as anyone does.
        wait_for("the master read", lambda: len(first.sent("qz_leds_cfg_get," + devices.mac[MASTER])) > reads)
        idle(app)
        configure_master(app, first, devices, velanto_box)
        press_named(app, BUTTON, "Voltar")
        gone(app, LABEL, "Configuração do dispositivo")
        press_named(app, BUTTON, "Finalizar configurações")
        gone(app, LABEL, "Configurações")

        # 4. Everyday use on the home page.
        use_home_page(app, first, devices)

        # 5. Shared here, imported by a second installation.
        code = share(app)
        shared = shared_file(velanto_box, work, code)
        first.stop(processes)
        first.check_screens_warned_nothing()
        current = None  # a second run that does not start says so itself, not the first one's status
        second = current = Velanto(velanto_program, processes, display, work, "second", environment)
        import_project(second.app, code)
        imported = dump_store(velanto_box, second.documents)
        compare_projects(shared["projects"], imported.get("projects", []))
        check(imported.get("lastProjectId") == shared["projects"][0]["id"],
              f"the imported project is not the current one ({imported.get('lastProjectId')})")
        second.stop(processes)
        second.check_screens_warned_nothing()
    except StartFailure as error:
        check(False, str(error))
    except TimeoutError as error:
        failed_step(current, error)
    finally:
        processes.stop_all()
    return conclude(work, "logs and stores")


if __name__ == "__main__":
    sys.exit(main())
