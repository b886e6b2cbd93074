"""What the tests that drive the running program through its accessibility
interface (AT-SPI) share: a virtual display with an accessibility bus, the
processes they start, bounded waits, and reading and operating the
accessibility tree. The scripts run under dbus-run-session, with the system's
python3 (pyatspi belongs to it)."""
import os
import shutil
import select
import socket
import struct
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


def conclude(work, what):
    """The exit status; the work folder goes on a pass and is kept, and named,
    on a failure, so that `what` it holds can be read."""
    status = finish()
    if status == 0:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(what + " kept in " + work)
    return status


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


class StartFailure(Exception):
    """The display, the accessibility bus or velanto did not come up: the
    message says which and why, so the test ends with it at once."""


def tail(path, lines=15):
    try:
        with open(path, encoding="utf-8", errors="replace") as output:
            return "".join(output.readlines()[-lines:]).rstrip() or "(nothing)"
    except OSError as error:
        return f"({error})"


def display_problem(display, timeout=5.0):
    """None when the X server of `display` completes a connection set-up, else why not."""
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    connection.settimeout(timeout)
    try:
        connection.connect("/tmp/.X11-unix/X" + display.lstrip(":"))
        # Little-endian, protocol 11.0, no authorisation: what Xvfb takes without -auth.
        connection.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
        reply = connection.recv(8)
    except OSError as error:
        return str(error)
    finally:
        connection.close()
    if not reply:
        return "the server closed the connection during its set-up"
    return None if reply[0] == 1 else f"the server refused the connection (status {reply[0]})"


# The virtual screen; larger for looking at wide windows or a scale factor of 2.
SCREEN = os.environ.get("VELANTO_TEST_SCREEN", "1280x1024x24")


class Display:
    """Xvfb on a free display number, its output kept in `logs`."""

    def __init__(self, processes, logs):
        self.log = os.path.join(logs, "xvfb.txt")
        read_display, write_display = os.pipe()
        # Without -noreset the server starts over whenever its last client
        # leaves and drops any connection still being set up at that moment;
        # the bus launcher, libatspi and the registry each open and close one
        # while velanto opens its own.
        with open(self.log, "w") as output:
            self.process = processes.add(subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_display), "-screen", "0", SCREEN, "-nolisten", "tcp",
                 "-noreset"], pass_fds=[write_display], stdout=output, stderr=output))
        os.close(write_display)
        # The server writes the number and the line end separately; the pipe stays
        # open until both arrived, or the second write would fail and end it.
        number = b""
        end = time.monotonic() + 20
        while not number.endswith(b"\n"):
            chunk = b""
            if select.select([read_display], [], [], max(0.0, end - time.monotonic()))[0]:
                chunk = os.read(read_display, 16)
            if not chunk:
                os.close(read_display)
                raise StartFailure("Xvfb did not take a display" + self.ended() + ": " + tail(self.log))
            number += chunk
        os.close(read_display)
        self.name = ":" + number.decode().strip()
        self.check()

    def ended(self):
        status = self.process.poll()
        return "" if status is None else f" (it ended with status {status})"

    def check(self):
        problem = display_problem(self.name)
        if problem:
            raise StartFailure(f"the display {self.name} does not answer: {problem}{self.ended()}; "
                               f"Xvfb said: {tail(self.log)}")


def start_display(processes, logs):
    """Xvfb and the accessibility bus with its registry, each checked to
    answer; sets DISPLAY. Raises StartFailure with the reason otherwise."""
    display = Display(processes, logs)
    os.environ["DISPLAY"] = display.name

    launcher_log = os.path.join(logs, "at-spi-bus-launcher.txt")
    launcher_path = next((p for p in ("/usr/libexec/at-spi-bus-launcher",
                                      "/usr/lib/at-spi2-core/at-spi-bus-launcher") if os.path.exists(p)), None)
    if launcher_path is None:
        raise StartFailure("no at-spi-bus-launcher (at-spi2-core)")
    with open(launcher_log, "w") as output:
        launcher = processes.add(subprocess.Popen([launcher_path, "--launch-immediately"], stdout=output,
                                                  stderr=output))
    try:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    except GLib.Error as error:
        raise StartFailure(f"no session bus (the test runs under dbus-run-session): {error.message}") from None

    def call(bus, name, path, interface, method, parameters, timeout_ms=5000):
        return bus.call_sync(name, path, interface, method, parameters, None, Gio.DBusCallFlags.NONE,
                             timeout_ms, None).unpack()

    def bus_ready():
        if launcher.poll() is not None:
            raise StartFailure(f"at-spi-bus-launcher ended with status {launcher.returncode}: " + tail(launcher_log))
        return call(session, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)))[0]

    try:
        wait_for("the accessibility bus", bus_ready, 10)
        address = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None)[0]
        a11y = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        # The registry, which the tree is read through, starts on demand: here, before velanto.
        call(a11y, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", "org.freedesktop.DBus.Properties",
             "Get", GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "ChildCount")), 10000)
        a11y.close_sync(None)
    except TimeoutError:
        raise StartFailure("the accessibility bus did not start; at-spi-bus-launcher said: "
                           + tail(launcher_log)) from None
    except GLib.Error as error:
        raise StartFailure(f"the accessibility bus does not answer: {error.message}; "
                           f"at-spi-bus-launcher said: {tail(launcher_log)}") from None
    return display


def start_velanto(processes, display, program, output_path, environment):
    """velanto on the display, its output kept in output_path for a failure message."""
    display.check()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **environment)
    with open(output_path, "w") as output:
        return processes.add(subprocess.Popen([program], env=env, stdout=output, stderr=subprocess.STDOUT))


def wait_for_velanto(process, output_path, find_application, timeout=30.0):
    """velanto's application on the accessibility bus; fails at once, with
    velanto's last output, when it ends first."""
    def shown():
        if process.poll() is not None:
            raise StartFailure(f"velanto ended with status {process.returncode} before it showed on the "
                               f"accessibility bus; its last output:\n{tail(output_path)}")
        return find_application()

    try:
        return wait_for("velanto on the accessibility bus", shown, timeout)
    except TimeoutError as error:
        raise TimeoutError(f"{error}; velanto's last output:\n{tail(output_path)}") from None


# --- the accessibility tree

def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == name:
            return app
    return None


def application_of(pid):
    """velanto's application on the accessibility bus for the process `pid`
    (several may run on one bus), or None while it has not shown up."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.name.lower() == "velanto" and app.get_process_id() == pid:
                return app
        except Exception:
            continue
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


def heard_as(node):
    """What a screen reader says of a control: its name, or for a password
    field, whose name Qt 6.4 does not pass on, its description."""
    if node.name.strip() or node.getRole() != pyatspi.ROLE_PASSWORD_TEXT:
        return node.name
    return node.description


def unnamed(root):
    """The interactive controls without a name, for a failure message."""
    return [f"{n.getRoleName()} under {n.parent.name if n.parent else '?'}" for n in walk(root)
            if n.getRole() in INTERACTIVE and not heard_as(n).strip()]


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
