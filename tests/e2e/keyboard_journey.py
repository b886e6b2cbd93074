#!/usr/bin/python3
"""The journey of journey.py done with the keyboard alone: velanto under Xvfb
with three simulated devices and the share service stand-in, driven by key
presses sent as real key events (XTest, through the accessibility registry):
Tab, Shift+Tab, Space, Enter, arrows, Escape, Ctrl+A and typed text. No
pointer and no accessibility action; the accessibility interface is only read,
to know where the keyboard is (its focus events) and what the screen shows.

Steps: empty store, technician access, the scanner and three devices, the
master's configuration (a mode, a name, a maximum volume), the home page (a
zone's switch and volume, a preset), sharing, and the import into a second
documents folder. A step that the keyboard cannot reach ends the test with
the step's name and where the keyboard went instead.

Run under dbus-run-session. Usage: keyboard_journey.py VELANTO DEVICESIM SHARESRV VELANTO_BOX"""
import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "accessibility"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402
from atspi_util import (Processes, StartFailure, check, checked, conclude, find, names, showing,  # noqa: E402
                        text, value, wait_for)
from journey import (ACCESS_CODE, JAZZ, MASTER, SLAVE1, SLAVE2, WRONG_CODE, ZONE1_NAME,  # noqa: E402
                     Velanto, start_services, check_store_after_setup, compare_projects, dump_store, failed_step,
                     gone, idle, shared_file, shown, stored_device)

BUTTON = pyatspi.ROLE_PUSH_BUTTON
CHECK_BOX = pyatspi.ROLE_CHECK_BOX
LABEL = pyatspi.ROLE_LABEL
SLIDER = pyatspi.ROLE_SLIDER
TEXT = pyatspi.ROLE_TEXT
PASSWORD = pyatspi.ROLE_PASSWORD_TEXT
ITEM = pyatspi.ROLE_LIST_ITEM

KEY = {"Tab": 0xff09, "BackTab": 0xfe20, "Return": 0xff0d, "Escape": 0xff1b, "space": 0x20,
       "Left": 0xff51, "Up": 0xff52, "Right": 0xff53, "Down": 0xff54, "End": 0xff57, "Home": 0xff50,
       "a": 0x61, "f": 0x66}
CONTROL = 1 << pyatspi.MODIFIER_CONTROL
ALT = 1 << pyatspi.MODIFIER_ALT
# The most Tab presses a step may take to reach its control.
MOST_TABS = 80


class Unreachable(Exception):
    """A step the keyboard cannot do; the message names it."""


class Keyboard:
    """Real key events, and where the keyboard focus is, from the focus events."""

    def __init__(self):
        self.focused = None
        self.changes = 0
        # What a screen reader was told as it appeared: the alerts shown.
        self.alerts = []
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")
        pyatspi.Registry.registerEventListener(self._on_showing, "object:state-changed:showing")

    def _on_focus(self, event):
        if event.detail1:
            self.focused = event.source
            self.changes += 1

    def _on_showing(self, event):
        try:
            if event.detail1 and event.source.getRole() == pyatspi.ROLE_ALERT:
                self.alerts.append(event.source.name)
        except Exception:
            pass

    def announced(self, step, name, timeout=10.0):
        """Waits for an alert named `name` to be shown (announced), wherever the keyboard is."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.pump(0.1)
            if name in self.alerts:
                return
        raise Unreachable(f"{step}: no alert {name!r} was announced; alerts seen: {self.alerts[-5:]}")

    def pump(self, seconds=0.0):
        end = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while True:
            while context.iteration(False):
                pass
            if time.monotonic() >= end:
                return
            time.sleep(0.02)

    def key(self, name, modifiers=0):
        registry = pyatspi.Registry
        if modifiers:
            registry.generateKeyboardEvent(modifiers, None, pyatspi.KEY_LOCKMODIFIERS)
        registry.generateKeyboardEvent(KEY[name], None, pyatspi.KEY_SYM)
        if modifiers:
            registry.generateKeyboardEvent(modifiers, None, pyatspi.KEY_UNLOCKMODIFIERS)
        self.pump(0.15)

    def type(self, content):
        pyatspi.Registry.generateKeyboardEvent(0, content, pyatspi.KEY_STRING)
        self.pump(0.2)

    def where(self):
        node = self.focused
        try:
            return f"{node.getRoleName()} {node.name!r}" if node is not None else "nowhere"
        except Exception:
            return "a control that went away"

    def wait_focus(self, step, match, timeout=10.0):
        """Waits until the focus is on a control `match` accepts (moved there by the program)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.pump(0.1)
            if self._matches(match):
                return self.focused
        raise Unreachable(f"{step}: the keyboard is on {self.where()}")

    def tab_to(self, step, match, backwards=False, most=MOST_TABS):
        """Tab (or Shift+Tab) until the focus is on a control `match` accepts."""
        if self._matches(match):
            return self.focused
        seen = []
        for _ in range(most):
            before = self.changes
            self.key("BackTab" if backwards else "Tab")
            end = time.monotonic() + 2
            while self.changes == before and time.monotonic() < end:
                self.pump(0.05)
            seen.append(self.where())
            if self._matches(match):
                return self.focused
        raise Unreachable(f"{step}: not reached with {most} Tab presses; the keyboard went through "
                          + ", ".join(seen[-12:]))

    def _matches(self, match):
        try:
            return self.focused is not None and showing(self.focused) and match(self.focused)
        except Exception:
            return False


def named(role, name):
    def match(node):
        return (role is None or node.getRole() == role) and node.name == name
    return match


def press(keyboard, step, role, name, key="space", backwards=False):
    keyboard.tab_to(step, named(role, name), backwards=backwards)
    keyboard.key(key)


def replace_text(keyboard, content):
    keyboard.key("a", CONTROL)
    keyboard.type(content)


def slide_to(keyboard, step, node, target):
    """Arrow keys on the focused slider until it shows `target`."""
    for _ in range(120):
        current = round(value(node))
        if current == target:
            return
        keyboard.key("Left" if current > target else "Right")
    raise Unreachable(f"{step}: the slider stopped at {round(value(node))}, not {target}")


# --- the steps

def technician_access(app, keyboard):
    code = keyboard.wait_focus("the access sheet's code field", lambda n: n.getRole() == PASSWORD)
    keyboard.type(WRONG_CODE)
    keyboard.key("Return")
    keyboard.announced("the wrong code", "Senha inválida")
    check(find(app, LABEL, "Acesso Técnico") is None, "a wrong code opened the scanner")
    # The keyboard stays in the field (no Tab needed) with the code selected.
    keyboard.wait_focus("the code field after the wrong code", lambda n: n.getRole() == PASSWORD)
    keyboard.type(ACCESS_CODE)
    wait_for("the code typed", lambda: len(text(code)) == len(ACCESS_CODE), 5)
    keyboard.key("Return")


def add_device(app, keyboard, run, devices, address, slot, project=None):
    if project:
        press(keyboard, f"{slot}: 'Adicionar projeto'", BUTTON, "Adicionar projeto")
        press(keyboard, f"{slot}: the project {project}", ITEM, project)
    press(keyboard, f"{slot}: the device {address}", ITEM, address)
    press(keyboard, f"{slot}: the slot", BUTTON, slot)
    press(keyboard, f"{slot}: 'Adicionar'", BUTTON, "Adicionar")
    shown(app, LABEL, "Configuração do dispositivo", 20)
    device_name = shown(app, TEXT, "Nome do dispositivo")
    wait_for(f"the configuration of {slot}", lambda: text(device_name) == slot, 20)
    idle(app)
    keyboard.key("Escape")
    gone(app, LABEL, "Configuração do dispositivo")
    shown(app, LABEL, "Acesso Técnico")
    wait_for(f"{slot} on the scanner page", lambda: find(app, BUTTON, slot), 10)
    mode = "master" if slot == "Master 1" else "slave"
    check(devices.state(address)["expansion"] == mode, f"{address} does not play {mode}")


def nth(role, name, count):
    """The `count`-th control of that role and name the Tab presses go through from now on."""
    seen = []

    def match(node):
        if node.getRole() != role or node.name != name:
            return False
        key = hash(node)
        if key not in seen:
            seen.append(key)
        return len(seen) >= count
    return match


def configure_master(app, keyboard, run, devices, velanto_box):
    mac = devices.mac[MASTER]
    press(keyboard, "the 'Zonas' card", BUTTON, "Zonas")
    # Pair 2's mode: the second mode switch after the card's title.
    mode = keyboard.tab_to("pair 2's mode switch", nth(CHECK_BOX, "Modo estéreo", 2))
    check(checked(mode), "pair 2 is not shown as stereo")
    keyboard.key("space")
    wait_for("Z2 mono at the device", lambda: devices.state(MASTER)["pairs"]["Z2"][0] == "mono")
    check(f"qz_zone_mode_set,{mac},Z2,mono" in run.sent("qz_zone_mode_set"), "no mono line for Z2")
    idle(app)

    # Pair 1's name: its pencil is the first "Editar" from the top of the card.
    keyboard.tab_to("back to the 'Zonas' card", named(BUTTON, "Zonas"), backwards=True)
    press(keyboard, "pair 1's pencil", BUTTON, "Editar")
    name = keyboard.wait_focus("the cursor in pair 1's name", named(TEXT, "Nome da zona"))
    replace_text(keyboard, ZONE1_NAME)
    keyboard.key("Return")
    wait_for("the new name in the store", lambda: stored_device(velanto_box, run.documents, MASTER)
             ["zoneWrappers"][0]["zone"]["name"] == ZONE1_NAME)
    check(text(name) == ZONE1_NAME, f"pair 1's field shows {text(name)!r}")

    # Every pair's button reads "MÁX": pair 1's is the first from the top of the card.
    keyboard.tab_to("back to the 'Zonas' card again", named(BUTTON, "Zonas"), backwards=True)
    press(keyboard, "pair 1's 'MÁX'", BUTTON, "MÁX")
    left = keyboard.tab_to("the left maximum", named(SLIDER, "Volume Z1L"))
    slide_to(keyboard, "the left maximum", left, 80)
    right = keyboard.tab_to("the right maximum", named(SLIDER, "Volume Z1R"))
    slide_to(keyboard, "the right maximum", right, 70)
    check(not run.sent("qz_lim_per_set"), "moving the maximum sliders sent lines")
    # Enter presses the sheet's main button, "Confirmar".
    keyboard.key("Return")
    wait_for("the maxima at the device", lambda: devices.state(MASTER)["pairs"]["Z1"][1] == "80/70")
    gone(app, SLIDER, "Volume Z1L")


def use_home_page(app, keyboard, run, devices):
    mac = devices.mac[MASTER]
    shown(app, CHECK_BOX, ZONE1_NAME, 30)
    wait_for("the home page's first read", lambda: f"qz_bal_get,{mac},ZALL" in run.sent("qz_bal_get"))
    idle(app)
    power = keyboard.tab_to("the zone's switch", named(CHECK_BOX, ZONE1_NAME))
    wait_for("the zone shown on", lambda: checked(power))
    keyboard.key("space")
    wait_for("Z1 off at the device", lambda: devices.state(MASTER)["zones"]["Z1"]["power"] == "off")

    volume = keyboard.tab_to("the zone's volume", named(SLIDER, "Volume " + ZONE1_NAME))
    slide_to(keyboard, "the zone's volume", volume, 35)
    wait_for("Z1's volume at the device", lambda: devices.state(MASTER)["zones"]["Z1"]["volume"] == 35)

    # The preset, from the expanded view of the zone.
    # The row's button comes before its switch and slider: back up to it.
    press(keyboard, "the zone's row", BUTTON, "Abrir " + ZONE1_NAME, backwards=True)
    shown(app, BUTTON, f"Master 1 - {ZONE1_NAME}")
    press(keyboard, "the preset button", BUTTON, "Flat")
    keyboard.tab_to("the preset Jazz", named(ITEM, "Jazz"))
    keyboard.key("Return")
    shown(app, BUTTON, "Jazz")
    wait_for("the Jazz bands at the device", lambda: devices.state(MASTER)["zones"]["Z1"]["eq"] == JAZZ)
    # Escape goes back to the compact view, once the sheet has gone (its
    # dialog lasts until it has slid away; an Escape before that is the sheet's).
    gone(app, pyatspi.ROLE_DIALOG, "Equalizadores")
    keyboard.key("Escape")
    gone(app, BUTTON, f"Master 1 - {ZONE1_NAME}")


def share(app, keyboard):
    # The app bar comes before the zone list; coming back from the zone's view
    # the keyboard may be on any row, and the list has 24 zones of 4 stops.
    keyboard.tab_to("the menu button", named(BUTTON, "Menu"), backwards=True, most=4 * 24 + 20)
    keyboard.key("space")
    press(keyboard, "'Compartilhar'", ITEM, "Compartilhar")
    return wait_for("the share code", lambda: next(
        (n for n in names(app) if re.fullmatch(r"QZ-[0-9A-Z]{8}", n)), None), 30)


def import_project(app, keyboard, code):
    shown(app, LABEL, "Você ainda não possui dispositivos", 30)
    press(keyboard, "'Mais opções'", BUTTON, "Mais opções")
    press(keyboard, "'Importar projeto'", ITEM, "Importar projeto")
    keyboard.tab_to("the code field", named(TEXT, "Código"))
    keyboard.type(code[len("QZ-"):])
    keyboard.key("Return")
    gone(app, TEXT, "Código", 30)
    keyboard.announced("the import's outcome", "Sucesso!")
    for slot in ("Master 1", "Slave 1", "Slave 2"):
        shown(app, BUTTON, slot, 10)


def main():
    velanto_program, devicesim, sharesrv, velanto_box = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix="velanto-keyboard-journey-")
    processes = Processes()
    current = None
    try:
        display, devices, environment = start_services(processes, work, devicesim, sharesrv)
        keyboard = Keyboard()

        first = current = Velanto(velanto_program, processes, display, work, "first", environment)
        app = first.app
        shown(app, LABEL, "Você ainda não possui dispositivos", 30)
        press(keyboard, "'Iniciar configuração'", BUTTON, "Iniciar configuração")
        technician_access(app, keyboard)
        shown(app, LABEL, "Acesso Técnico")
        press(keyboard, "'Novo' project", BUTTON, "Novo")
        keyboard.wait_focus("the project name field", named(TEXT, "Nome"))
        keyboard.type("Casa")
        keyboard.key("Return")
        add_device(app, keyboard, first, devices, MASTER, "Master 1")
        add_device(app, keyboard, first, devices, SLAVE1, "Slave 1", project="Casa")
        add_device(app, keyboard, first, devices, SLAVE2, "Slave 2", project="Casa")
        check_store_after_setup(velanto_box, first.documents, devices)
        keyboard.key("Left", ALT)
        gone(app, LABEL, "Acesso Técnico")

        press(keyboard, "the master on the configuration list", BUTTON, "Master 1")
        keyboard.wait_focus("the access sheet's code field", lambda n: n.getRole() == PASSWORD)
        keyboard.type(ACCESS_CODE)
        keyboard.key("Return")
        device_name = shown(app, TEXT, "Nome do dispositivo")
        wait_for("the master's configuration", lambda: text(device_name) == "Master 1")
        wait_for("the master read", lambda: first.sent("qz_leds_cfg_get," + devices.mac[MASTER]))
        idle(app)
        configure_master(app, keyboard, first, devices, velanto_box)
        keyboard.key("Escape")
        gone(app, LABEL, "Configuração do dispositivo")
        press(keyboard, "'Finalizar configurações'", BUTTON, "Finalizar configurações")
        gone(app, LABEL, "Configurações")

        use_home_page(app, keyboard, first, devices)
        code = share(app, keyboard)
        shared = shared_file(velanto_box, work, code)
        first.check_screens_warned_nothing()
        first.stop(processes)
        current = None
        second = current = Velanto(velanto_program, processes, display, work, "second", environment)
        import_project(second.app, keyboard, code)
        imported = dump_store(velanto_box, second.documents)
        compare_projects(shared["projects"], imported.get("projects", []))
        second.check_screens_warned_nothing()
    except StartFailure as error:
        check(False, str(error))
    except (Unreachable, TimeoutError) as error:
        failed_step(current, error)
    finally:
        processes.stop_all()
    return conclude(work, "logs and stores")


if __name__ == "__main__":
    sys.exit(main())
