#!/usr/bin/env python3
"""Runs the game under address-space limits (ulimit -v) from --from to --to KB in --step KB steps
and fails unless every run either plays normally (exit 0) or stops with exactly one line,
"mirabelto: ...", and exit 1. Each run starts with a save holding a best score; afterwards the save
must still be whole and keep that score, whatever the limit did to the run.

Runs that never reach the game's own code are skipped: the dynamic loader failing to map a library
or its thread-local storage (exit 127), or a library's constructor aborting before main (GLib's
"Unexpected error from C library during 'malloc'").

  memory_sweep.py BINARY [--from KB] [--to KB] [--step KB] [--jobs N] [--play]

--play runs a whole seeded autoplay play to the result board instead of 30 frames of the start.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

BEST = 37
SAVE = {"version": 1, "entries": {"Score_HighScore": {"type": "int", "value": BEST}}}
BEFORE_MAIN = (
    "error while loading shared libraries",
    "cannot allocate TLS data structures",
    "Fatal glibc error: cannot allocate memory",
    "GLib (gthread-posix.c): Unexpected error from C library during 'malloc'",
)


def run_one(binary, kb, play, root):
    data = os.path.join(root, str(kb))
    os.makedirs(data)
    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump(SAVE, f)
    args = ["--headless", "--data-dir", data]
    args += ["--autoplay", "mixed", "--seed", "3", "--until-scene", "Result+0.5"] if play else ["--frames", "30"]
    cmd = "ulimit -c 0; ulimit -v %d; exec %s %s >/dev/null" % (kb, binary, " ".join(args))
    r = subprocess.run(["bash", "-c", cmd], stderr=subprocess.PIPE, timeout=120)
    err = r.stderr.decode(errors="replace")
    code = r.returncode
    if code in (127, 134, -6) and any(s in err for s in BEFORE_MAIN) and err.count("\n") <= 1:
        return kb, "not loaded", ""
    problems = []
    if code == 1:
        if err.count("\n") != 1 or not err.startswith("mirabelto: "):
            problems.append("exit 1 without one 'mirabelto:' line")
    elif code != 0:
        problems.append("exit %d" % code)
    try:
        with open(os.path.join(data, "prefs.json")) as f:
            value = json.load(f)["entries"]["Score_HighScore"]["value"]
        if value < BEST:
            problems.append("best score %s after the run, %d before" % (value, BEST))
    except (OSError, ValueError, KeyError, TypeError) as e:
        problems.append("save unreadable after the run: %s" % e)
    if problems:
        return kb, "FAILED", "; ".join(problems) + ": " + err.strip()[:300]
    return kb, "stopped" if code == 1 else "played", ""


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--from", dest="lo", type=int, default=30000)
    p.add_argument("--to", dest="hi", type=int, default=100000)
    p.add_argument("--step", type=int, default=20)
    p.add_argument("--jobs", type=int, default=2)
    p.add_argument("--play", action="store_true")
    a = p.parse_args()
    counts = {}
    failed = []
    with tempfile.TemporaryDirectory() as root:
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            runs = [pool.submit(run_one, a.binary, kb, a.play, root) for kb in range(a.lo, a.hi + 1, a.step)]
            for f in runs:
                kb, outcome, why = f.result()
                counts[outcome] = counts.get(outcome, 0) + 1
                if why:
                    failed.append("%d KB: %s" % (kb, why))
    print(", ".join("%s %d" % kv for kv in sorted(counts.items())))
    for line in failed:
        print(line)
    if not counts.get("stopped"):
        print("no limit tried was tight enough to stop the game")
        return 1
    if not counts.get("played"):
        print("no limit tried let the game play")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
