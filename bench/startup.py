#!/usr/bin/env python3
"""Start-up to first frame: velanto against a minimal Qt Quick program.

Starts each program N times offscreen (alternating), takes the time from the
start of the process to the scene graph's first "Frame rendered" log line,
and prints both medians, their ratio and the resident memory of velanto a
second after its first frame.

    bench/startup.py [--runs N] [--build build]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

FRAME = "Frame rendered"


def first_frame(command, env, settle=0.0):
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    elapsed = None
    rss_kib = None
    try:
        for line in process.stderr:
            if FRAME in line:
                elapsed = time.monotonic() - start
                break
        if elapsed is not None and settle:
            time.sleep(settle)
            with open(f"/proc/{process.pid}/status") as status:
                for row in status:
                    if row.startswith("VmRSS:"):
                        rss_kib = int(row.split()[1])
    finally:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    if elapsed is None:
        raise SystemExit(f"no first frame from {command[0]}")
    return elapsed, rss_kib


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    args = parser.parse_args()

    velanto = os.path.join(args.build, "bin", "velanto")
    minimal = os.path.join(args.build, "bin", "minimal_quick")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true")

    documents = tempfile.mkdtemp(prefix="velanto-bench-")
    env["VELANTO_DOCUMENTS_DIR"] = documents
    times = {"velanto": [], "minimal": []}
    rss = []
    try:
        for _ in range(args.runs):
            elapsed, _ = first_frame([minimal], env)
            times["minimal"].append(elapsed)
            elapsed, kib = first_frame([velanto], env, settle=1.0)
            times["velanto"].append(elapsed)
            rss.append(kib)
    finally:
        shutil.rmtree(documents, ignore_errors=True)

    v = statistics.median(times["velanto"])
    m = statistics.median(times["minimal"])
    print(f"runs: {args.runs}")
    print(f"minimal_quick median first frame: {m * 1000:.0f} ms")
    print(f"velanto median first frame:       {v * 1000:.0f} ms")
    print(f"ratio velanto / minimal:          {v / m:.2f}")
    print(f"velanto resident memory 1 s after the first frame (median): {statistics.median(rss) / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
