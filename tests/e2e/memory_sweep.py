#!/usr/bin/env python3
"""Runs the game under address-space limits (ulimit -v) from --from to --to KB in --step KB steps
and fails unless every run either plays normally (exit 0) or stops with exactly one line,
"mirabelto: ...", and exit 1. Each run starts with a save holding a best score; afterwards the save
must still be whole and keep that score, whatever the limit did to the run.

With --cap LIB (alloc_cap.so) memory runs out at a moment of the run instead: the run's allocations
are counted once, then --points runs each preload LIB to cap the heap at one of them, spread evenly
over the run (every scene, the round and the pile included), leaving --slack bytes of room; an
address-space limit can only be set before the start.

Runs that never reach the game's own code are skipped: the dynamic loader failing to map a library
or its thread-local storage (exit 127), or a library's constructor aborting before main (GLib's
"Unexpected error from C library during 'malloc'").

  memory_sweep.py BINARY [--from KB] [--to KB] [--step KB] [--jobs N] [--play]
                  [--cap LIB [--points N] [--slack BYTES]]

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


def game_args(play, data):
    args = ["--headless", "--data-dir", data]
    return args + (["--autoplay", "mixed", "--seed", "3", "--until-scene", "Result+0.5"] if play else ["--frames", "30"])


def count_allocations(binary, play, cap_lib, root):
    data = os.path.join(root, "count")
    os.makedirs(data)
    env = dict(os.environ, LD_PRELOAD=cap_lib, MIRABELTO_CAP_COUNT="1")
    r = subprocess.run([binary] + game_args(play, data), env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=120)
    for line in r.stderr.decode(errors="replace").splitlines():
        if line.startswith("allocations "):
            return int(line.split()[1])
    raise SystemExit("the allocation count did not come: " + r.stderr.decode(errors="replace"))


def run_one(binary, kb, play, root, cap=None):
    data = os.path.join(root, str(kb))
    os.makedirs(data)
    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump(SAVE, f)
    args = game_args(play, data)
    env = None
    if cap:
        lib, slack = cap
        env = dict(os.environ, LD_PRELOAD=lib, MIRABELTO_CAP_AT=str(kb), MIRABELTO_CAP_SLACK=str(slack))
        cmd = "ulimit -c 0; exec %s %s >/dev/null" % (binary, " ".join(args))
    else:
        cmd = "ulimit -c 0; ulimit -v %d; exec %s %s >/dev/null" % (kb, binary, " ".join(args))
    r = subprocess.run(["bash", "-c", cmd], stderr=subprocess.PIPE, timeout=120, env=env)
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
    p.add_argument("--cap", help="alloc_cap.so: cap the heap at moments of the run instead")
    p.add_argument("--points", type=int, default=300)
    p.add_argument("--slack", type=int, default=256 * 1024)
    a = p.parse_args()
    counts = {}
    failed = []
    with tempfile.TemporaryDirectory() as root:
        cap = None
        unit = "KB"
        points = range(a.lo, a.hi + 1, a.step)
        if a.cap:
            total = count_allocations(a.binary, a.play, a.cap, root)
            points = range(1, total + 1, max(1, total // a.points))
            cap = (a.cap, a.slack)
            unit = "th allocation of %d" % total
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            runs = [pool.submit(run_one, a.binary, kb, a.play, root, cap) for kb in points]
            for f in runs:
                kb, outcome, why = f.result()
                counts[outcome] = counts.get(outcome, 0) + 1
                if why:
                    failed.append("%d %s: %s" % (kb, unit, why))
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
