#!/usr/bin/python3
"""The screen's timing figures of bench/report, on the real program: velanto
on xcb under its own Xvfb, three simulated eight-zone devices (devicesim
--timestamps, on 127.0.0.2-4 or from --first-address on) in a three-device project. Prints one JSON
object with the samples; bench/report prints the figures.

Every time here is CLOCK_MONOTONIC: Python's time.monotonic(), the
simulator's stamps, and velanto's log lines, whose pattern this sets to
%{time boot} (that clock in milliseconds).

- frames during sync (velanto without accessibility): from the first frame
  until the frame that shows the last reply of the devices' full sync; each
  frame's time is Qt's own "frame rendered in N ms" of the render thread
  (sync, render and swap), and the gaps between consecutive frames are kept
  too;
- slider to wire (accessibility on): a value set on the slider "Volume Zona
  1" through AT-SPI, or a key press on the focused slider, until the
  simulator reads the "qz_vol_set" line; the zone's switch toggled through
  AT-SPI until it reads "qz_power_set";
- announce to screen: the simulator's "announce" command wrote a changed
  volume to velanto; until the end of the first frame that began after
  velanto read the line (from its log), and until the AT-SPI value change
  of the slider reached this script.

Run under dbus-run-session, with the system's python3 (pyatspi belongs to it):
    dbus-run-session -- /usr/bin/python3 bench/screen_timing.py --build build
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "accessibility"))
sys.path.insert(0, os.path.join(ROOT, "scripts", "demo"))

import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402
from atspi_util import (Processes, StartFailure, application_of, checked, do_action, find,  # noqa: E402
                        set_value, start_display, tail, value, wait_for, wait_for_velanto)
import make_project  # noqa: E402

# Set from --first-address: three consecutive loopback addresses.
DEVICES = []
ZONES = 8
# velanto's log lines carry CLOCK_MONOTONIC (seconds, milliseconds after the point).
PATTERN = "%{time boot} %{category}: %{message}"
STAMPED = re.compile(r"^\s*(\d+\.\d+) (\S+): (.*)$")
RENDERED = re.compile(r"\[window (\w+)\]\[render thread \w+\] syncAndRender: frame rendered in (\d+)ms"
                      r"(?:, sync=(\d+), render=(\d+), swap=(\d+))?")
RENDER_START = re.compile(r"\[window (\w+)\]\[render thread \w+\] syncAndRender: start")
KEY_RIGHT, KEY_LEFT = 0xff53, 0xff51


class Simulator:
    """devicesim with time stamps; its output read on a thread of its own."""

    def __init__(self, program, processes):
        arguments = [program, "--timestamps"]
        for address, mode, _ in DEVICES:
            arguments += ["--device", f"{address},RE8r8,{mode}"]
        self.process = processes.add(subprocess.Popen(arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                                      stderr=subprocess.PIPE, text=True, bufsize=1))
        self.lines = []
        self.ready = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        self.mac = {}
        for address, _, _ in DEVICES:
            line = self.wait(lambda text: text.startswith("device " + address + " "), 10, "devicesim to start")[1]
            self.mac[address] = line.split()[3]

    def _read(self):
        for line in self.process.stdout:
            with self.ready:
                self.lines.append(line.rstrip("\n"))
                self.ready.notify_all()
        with self.ready:
            self.ready.notify_all()

    def mark(self):
        with self.ready:
            return len(self.lines)

    def wait(self, accept, timeout, what, start=0):
        """(index, line) of the first line from `start` on that `accept`s."""
        end = time.monotonic() + timeout
        with self.ready:
            while True:
                for i in range(start, len(self.lines)):
                    if accept(self.lines[i]):
                        return i, self.lines[i]
                start = len(self.lines)
                left = end - time.monotonic()
                if self.process.poll() is not None:
                    raise RuntimeError(f"devicesim ended while waiting for {what}: " + self.process.stderr.read())
                if left <= 0:
                    raise TimeoutError(f"timed out waiting for {what}")
                self.ready.wait(left)

    def received(self, wire, timeout, start):
        """CLOCK_MONOTONIC seconds at which a device read the request line `wire`."""
        line = self.wait(lambda text: text.startswith("received ") and text.split(" ", 3)[3] == wire,
                         timeout, repr(wire), start)[1]
        return float(line.split()[1])

    def run(self, command, timeout=5.0):
        """CLOCK_MONOTONIC seconds at which the simulator began the command:
        no earlier than anything it wrote to a connection."""
        start = self.mark()
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        line = self.wait(lambda text: text.startswith("ran ") and text.split(" ", 3)[3] == command, timeout,
                         f"the simulator to run {command!r}", start)[1]
        return float(line.split()[1])


def write_project(velanto_box, mac, documents):
    """The store of a project with the three eight-zone devices."""
    devices = [make_project.device(address, ZONES, mode, name, mac[address], f"ORV-{address.replace('.', '')}")
               for address, mode, name in DEVICES]
    source = os.path.join(documents, "project.json")
    with open(source, "w") as out:
        json.dump(make_project.box(devices), out, ensure_ascii=False)
    subprocess.run([velanto_box, "load", source, os.path.join(documents, "orvana_db.box")], check=True,
                   stdout=subprocess.DEVNULL)


def log_entries(path):
    """(seconds, category, message) of each stamped line of velanto's log."""
    entries = []
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            for line in log:
                match = STAMPED.match(line)
                if match:
                    entries.append((float(match.group(1)), match.group(2), match.group(3)))
    except FileNotFoundError:
        pass
    return entries


def frames(entries):
    """(start, end, milliseconds, (sync, render, swap)) of each frame of the main window, in order;
    the window is the one that drew the first frame."""
    result = []
    window = None
    started = None
    for stamp, category, message in entries:
        if category != "qt.scenegraph.time.renderloop":
            continue
        match = RENDER_START.search(message)
        if match and (window is None or match.group(1) == window):
            started = stamp
            continue
        match = RENDERED.search(message)
        if match:
            window = window or match.group(1)
            if match.group(1) == window:
                parts = tuple(int(p or 0) for p in match.group(3, 4, 5))
                result.append((started if started is not None else stamp, stamp, int(match.group(2)), parts))
                started = None
    return result


class Velanto:
    def __init__(self, program, processes, work, name, documents, accessible):
        self.logs = os.path.join(work, name)
        os.makedirs(self.logs)
        self.log = os.path.join(self.logs, "velanto.log")
        self.output = os.path.join(self.logs, "output.txt")
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", VELANTO_DOCUMENTS_DIR=documents, VELANTO_LOG_DIR=self.logs,
                   QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true", QT_MESSAGE_PATTERN=PATTERN)
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        if accessible:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        with open(self.output, "w") as output:
            self.process = processes.add(subprocess.Popen([program], env=env, stdout=output,
                                                          stderr=subprocess.STDOUT))

    def alive(self):
        if self.process.poll() is not None:
            raise StartFailure(f"velanto ended with status {self.process.returncode}; its last output:\n"
                               + tail(self.output))
        return True

    def entries(self):
        return log_entries(self.log)

    def application(self):
        return application_of(self.process.pid)


def synced(entries, macs, since=0.0):
    """When velanto read the last of the devices' balance replies (the last
    question of a device's sync) after `since`, or None before that."""
    last = {}
    for stamp, category, message in entries:
        if stamp < since:
            continue
        for mac in macs:
            if message.startswith(f"[DBG] -> [{mac}][qz_bal_set][Z{ZONES}]"):
                last[mac] = stamp
    return max(last.values()) if len(last) == len(macs) else None


def press_refresh(pid):
    """F5 on velanto's window, a real key event (XTest) with the window focused."""
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True,
                             text=True).stdout.split()
    if not windows:
        raise RuntimeError("velanto's window is not on the display")
    subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], check=True, timeout=10)
    began = time.monotonic()
    subprocess.run(["xdotool", "key", "F5"], check=True, timeout=10)
    return began


def frames_during_sync(build, processes, work, simulator, run):
    """Qt's frame times (ms) from the first frame until the one that shows
    the full sync of all three devices applied: the page reads the current
    device as it opens; F5 then reads every device. Also the intervals
    between consecutive frames that follow each other within 250 ms (frames
    of something moving, not a page at rest)."""
    documents = os.path.join(work, f"sync-{run}")
    os.makedirs(documents)
    write_project(os.path.join(build, "bin/velanto-box"), simulator.mac, documents)
    # The devices differ from the store in every zone, so each sync changes
    # everything it reads on the page.
    for address, _, _ in DEVICES:
        for zone in range(1, ZONES + 1):
            simulator.run(f"announce {address} qz_vol_set Z{zone} {20 + 7 * zone + run}")
            simulator.run(f"announce {address} qz_power_set Z{zone} {'on' if (zone + run) % 2 else 'off'}")
    velanto = Velanto(os.path.join(build, "bin/velanto"), processes, work, f"sync-run-{run}", documents, False)
    macs = list(simulator.mac.values())
    try:
        opened = wait_for("the home page's first sync",
                          lambda: velanto.alive() and synced(velanto.entries(), macs[:1]), 30)
        time.sleep(1.0)
        pressed = press_refresh(velanto.process.pid)
        end = wait_for("the full sync of the three devices",
                       lambda: velanto.alive() and synced(velanto.entries(), macs, pressed), 30)
        # The frame begun after the last reply was read shows the sync. A
        # sync that changes nothing in sight draws none: the current device
        # was read as the page opened, and the rows of the other devices are
        # built only as they come into sight.
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline and not any(f[0] >= end for f in frames(velanto.entries())):
            time.sleep(0.1)
        shown = frames(velanto.entries())
    finally:
        processes.stop(velanto.process)
    after = [i for i, f in enumerate(shown) if f[0] >= end]
    last = after[0] if after else len(shown) - 1
    measured = shown[1:last + 1]  # the first frame belongs to the start-up
    gaps = [(b[1] - a[1]) * 1000 for a, b in zip(shown[:last], shown[1:last + 1])]
    first = shown[0][0]
    # Where the long frames fall: seconds after the first frame's start, and
    # their sync, render and swap parts (ms).
    long_frames = [{"at_s": f[0] - first, "ms": f[2], "parts": f[3]} for f in measured if f[2] > 1000 / 60]
    return {"frame_ms": [f[2] for f in measured], "gap_ms": [g for g in gaps if g < 250],
            "open_sync_s": opened - first, "full_sync_s": end - pressed, "refresh_at_s": pressed - first,
            "long_frames": long_frames}


def slider_to_wire(app, simulator, mac, changes):
    """Latencies (s) from a volume set through AT-SPI, and from a key press on
    the focused slider, to the simulator reading the "qz_vol_set" line."""
    slider = wait_for("the slider 'Volume Zona 1'", lambda: find(app, pyatspi.ROLE_SLIDER, "Volume Zona 1"), 20)
    by_value, by_key = [], []
    for i in range(changes):
        wanted = 30 + (i % 2) * 10 + i
        start = simulator.mark()
        began = time.monotonic()
        set_value(slider, wanted)
        by_value.append(simulator.received(f"qz_vol_set,{mac},Z1,{wanted}", 5, start) - began)
        wait_for("the slider to show the device's value", lambda: round(value(slider)) == wanted, 5)
        # Past the burst: the next change starts one of its own.
        time.sleep(0.3)
    slider.queryComponent().grabFocus()
    wait_for("the keyboard focus on the slider", lambda: slider.getState().contains(pyatspi.STATE_FOCUSED), 5)
    for i in range(changes):
        before = round(value(slider))
        key, wanted = (KEY_RIGHT, before + 1) if i % 2 == 0 else (KEY_LEFT, before - 1)
        start = simulator.mark()
        began = time.monotonic()
        pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
        by_key.append(simulator.received(f"qz_vol_set,{mac},Z1,{wanted}", 5, start) - began)
        wait_for("the slider to show the device's value", lambda: round(value(slider)) == wanted, 5)
        time.sleep(0.3)
    return by_value, by_key


def switch_to_wire(app, simulator, mac, changes):
    """Latencies (s) from the zone's switch toggled through AT-SPI to the
    simulator reading the "qz_power_set" line."""
    switch = wait_for("the switch 'Zona 1'", lambda: find(app, pyatspi.ROLE_CHECK_BOX, "Zona 1"), 20)
    latencies = []
    for _ in range(changes):
        on = not checked(switch)
        start = simulator.mark()
        began = time.monotonic()
        if not do_action(switch, "toggle"):
            raise RuntimeError("the switch offers no toggle action")
        latencies.append(simulator.received(f"qz_power_set,{mac},Z1,{'on' if on else 'off'}", 5, start) - began)
        wait_for("the switch to show the device's state", lambda: checked(switch) == on, 5)
        time.sleep(0.3)
    return latencies


def announce_to_screen(app, velanto, simulator, address, mac, changes):
    """Per announced volume, seconds from the simulator's write: to the end
    of the first frame begun after velanto read the line ("frame"), to the
    AT-SPI value change reaching this script ("event"), and the parts of the
    first: velanto's read ("read") and that frame's start ("frame_start")."""
    slider = wait_for("the slider 'Volume Zona 1'", lambda: find(app, pyatspi.ROLE_SLIDER, "Volume Zona 1"), 20)
    seen = []

    def on_value(event):
        try:
            if event.source.name == "Volume Zona 1":
                seen.append((time.monotonic(), event.source.queryValue().currentValue))
        except Exception:
            pass

    pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")
    context = GLib.MainContext.default()
    results = []
    try:
        # The program hears of a new listener over the bus a moment later and
        # sends no events before: changes that are not measured come first,
        # until one of them is heard.
        end = time.monotonic() + 15
        warm = 0
        while not seen and time.monotonic() < end:
            warm += 1
            simulator.run(f"announce {address} qz_vol_set Z1 {50 + warm % 2}")
            until = time.monotonic() + 1
            while not seen and time.monotonic() < until:
                if not context.iteration(False):
                    time.sleep(0.0005)
        if not seen:
            raise TimeoutError("no value change on the slider reached this script")
        for i in range(changes):
            wanted = 60 + i
            while context.iteration(False):
                pass
            seen.clear()
            sent = simulator.run(f"announce {address} qz_vol_set Z1 {wanted}")
            end = time.monotonic() + 5
            while not any(round(v) == wanted for _, v in seen) and time.monotonic() < end:
                if not context.iteration(False):
                    time.sleep(0.0005)
            event = next((t for t, v in seen if round(v) == wanted), None)
            if event is None:
                raise TimeoutError(f"no value change to {wanted} on the slider; it shows {value(slider)}")
            line = f"qz_vol_set,{mac},Z1,{wanted}"

            def frame_after():
                entries = velanto.entries()
                read = next((t for t, c, m in entries if m.startswith("[DBG] <<< ") and line in m), None)
                if read is None:
                    return None
                # The log's milliseconds are cut, not rounded: a frame begun
                # within the same millisecond as the read counts.
                frame = next((f for f in frames(entries) if f[0] >= read), None)
                return frame and (read, frame)

            read, frame = wait_for("a frame after the announced line", frame_after, 5)
            results.append({"frame": frame[1] - sent, "event": event - sent, "read": read - sent,
                            "frame_start": frame[0] - sent})
            time.sleep(0.2)
    finally:
        pyatspi.Registry.deregisterEventListener(on_value, "object:property-change:accessible-value")
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--changes", type=int, default=10, help="changes of each kind")
    parser.add_argument("--sync-runs", type=int, default=3, help="home page openings for the frames during sync")
    parser.add_argument("--first-address", default="127.0.0.2",
                        help="the first of the three devices' loopback addresses")
    args = parser.parse_args()
    base, last = args.first_address.rsplit(".", 1)
    if not base.startswith("127.") or not 0 < int(last) < 253:
        parser.error("--first-address takes a loopback address below 127.x.y.253")
    roles = [("master", "Master 1"), ("slave", "Slave 1"), ("slave", "Slave 2")]
    DEVICES.extend((f"{base}.{int(last) + i}", mode, name) for i, (mode, name) in enumerate(roles))
    build = os.path.abspath(args.build)
    work = tempfile.mkdtemp(prefix="velanto-screen-")
    processes = Processes()
    result = {}
    try:
        start_display(processes, work)
        simulator = Simulator(os.path.join(build, "bin/devicesim"), processes)
        result["sync"] = [frames_during_sync(build, processes, work, simulator, run) for run in range(args.sync_runs)]

        documents = os.path.join(work, "documents")
        os.makedirs(documents)
        write_project(os.path.join(build, "bin/velanto-box"), simulator.mac, documents)
        velanto = Velanto(os.path.join(build, "bin/velanto"), processes, work, "screen", documents, True)
        app = wait_for_velanto(velanto.process, velanto.output, velanto.application)
        master, mac = DEVICES[0][0], simulator.mac[DEVICES[0][0]]
        # Commands go out once the page has read the devices.
        wait_for("the home page's sync", lambda: velanto.alive() and synced(velanto.entries(), [mac]), 30)
        result["volume_value"], result["volume_key"] = slider_to_wire(app, simulator, mac, args.changes)
        result["power"] = switch_to_wire(app, simulator, mac, args.changes)
        announced = announce_to_screen(app, velanto, simulator, master, mac, args.changes)
        result["announce"] = announced
    except (StartFailure, TimeoutError, RuntimeError) as error:
        print(json.dumps({"error": str(error), "work": work}))
        return 1
    finally:
        processes.stop_all()
    print(json.dumps(result))
    if not os.environ.get("VELANTO_KEEP_SCREEN_LOGS"):
        subprocess.run(["rm", "-rf", work])
    return 0


if __name__ == "__main__":
    sys.exit(main())
