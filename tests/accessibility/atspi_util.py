"""What the tests that drive the running program through its accessibility
interface (AT-SPI) share: a virtual display with an accessibility bus, the
processes they start, bounded waits, and reading and operating the
accessibility tree. The scripts run under dbus-run-session, with the system's
python3 (pyatspi belongs to it)."""
import os
import subprocess
import time

import pyatspi
from gi.repository import Gio, GLib

# Roles a user operates; each must carry a name.
INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_TEXT,
}

KEYSYM_END = 0xff57
KEYSYM_BACKSPACE = 0xff08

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
        time.sleep(0.1)
    raise TimeoutError("timed out waiting for " + what)


def finish():
    """The exit status of a script: 1 when a check failed."""
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print("PASS")
    return 0


# --- processes

class Processes:
    """Everything a script starts; stopped again, last first, by their own ids."""

    def __init__(self):
        self.started = []

    def add(self, process):
        self.started.append(process)
        return process

    def stop(self, process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(10)
        if process in self.started:
            self.started.remove(process)

    def stop_all(self):
        for process in reversed(list(self.started)):
            self.stop(process)


def start_display(processes):
    """Xvfb on a free display number and the accessibility bus; sets DISPLAY."""
    read_display, write_display = os.pipe()
    processes.add(subprocess.Popen(["Xvfb", "-displayfd", str(write_display), "-screen", "0", "1280x1024x24",
                                    "-nolisten", "tcp"], pass_fds=[write_display], ))
    os.close(write_display)
    # The server writes the number and the line end separately; the pipe stays
    # open until both arrived, or the second write would fail and end it.
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_display, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_display)
    display = ":" + number.decode().strip()
    os.environ["DISPLAY"] = display

    launcher = next(p for p in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                    if os.path.exists(p))
    processes.add(subprocess.Popen([launcher, "--launch-immediately"]))
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def bus_ready():
        reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                                  Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]

    wait_for("the accessibility bus", bus_ready, 20)
    return display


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
    try:
        count = node.childCount
    except Exception:  # the node went away while we looked
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(root, role, name):
    """The first shown node of that role and name (either any, when None)."""
    for node in walk(root):
        try:
            if (role is None or node.getRole() == role) and (name is None or node.name == name) and showing(node):
                return node
        except Exception:  # the node went away while we looked
            continue
    return None


def names(root, role=None):
    """Names of the shown nodes (of one role), in tree order."""
    result = []
    for node in walk(root):
        try:
            if showing(node) and (role is None or node.getRole() == role):
                result.append(node.name)
        except Exception:
            continue
    return result


def unnamed(root):
    """The interactive controls without a name, for a failure message."""
    return [f"{n.getRoleName()} under {n.parent.name if n.parent else '?'}" for n in walk(root)
            if n.getRole() in INTERACTIVE and not n.name.strip()]


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return {}
    return {action.getName(i): i for i in range(action.nActions)}


def do_action(node, wanted):
    """Runs the action named `wanted` (any case); false when the node has none."""
    for name, index in actions(node).items():
        if name.lower() == wanted.lower():
            return node.queryAction().doAction(index)
    return False


def press(node):
    return do_action(node, "press")


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def value(node):
    return node.queryValue().currentValue


def set_value(node, number):
    node.queryValue().currentValue = number


def text(node):
    try:
        content = node.queryText()
    except NotImplementedError:
        return node.name
    return content.getText(0, -1)


def dump(root):
    """The shown part of the tree, one node a line, for finding out what a failed step saw."""
    def visit(node, depth):
        try:
            if showing(node):
                print("  " * depth + f"{node.getRoleName()} {node.name!r}")
            for i in range(node.childCount):
                visit(node.getChildAtIndex(i), depth + 1)
        except Exception:
            return
    visit(root, 0)


def wire_lines(log_path, word):
    """The lines velanto sent that begin with `word`, from its log."""
    with open(log_path, encoding="utf-8", errors="replace") as log:
        return [line.split(">>> ", 1)[1].strip() for line in log if ">>> " + word in line]


def type_text(node, content, timeout=10.0):
    """Replaces a field's text the way a user does: focus, erase, type."""
    node.queryComponent().grabFocus()
    wait_for("the keyboard focus in the field", lambda: node.getState().contains(pyatspi.STATE_FOCUSED), timeout)
    registry = pyatspi.Registry
    registry.generateKeyboardEvent(KEYSYM_END, None, pyatspi.KEY_SYM)
    for _ in range(len(text(node))):
        registry.generateKeyboardEvent(KEYSYM_BACKSPACE, None, pyatspi.KEY_SYM)
    wait_for("the field emptied", lambda: text(node) == "", timeout)
    registry.generateKeyboardEvent(0, content, pyatspi.KEY_STRING)
    wait_for(f"{content!r} typed", lambda: text(node) == content, timeout)
