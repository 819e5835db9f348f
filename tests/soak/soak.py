#!/usr/bin/env python3
"""Soak: plays many rounds headless under --autoplay mixed with random seeds and checks the whole way.

Several program runs (each many rounds, started with its own seed, --log and --stats) play until the
rounds asked for are done. Each run must:
- end by itself with status 0 and nothing on stderr but the diagnostic log;
- log no error (Log::Error lines, red or yellow log lines);
- end every round on time: "Voice_Complete" on the first frame past 29 s after the round's music
  started (the end of the countdown), and the end-of-round and result screens after every round;
- keep what is alive flat: at every result screen (the same point of each loop) the live object
  count equals the first result screen's, the routines and cached assets stay within a few of
  their first values, and the resident memory grows by no more than --rss-kb-per-1000 kilobytes
  per 1,000 rounds after the first round.
A debug build is needed for --log (a release build's log is empty, so errors would go unseen).

Usage: soak.py PROGRAM [--rounds N] [--rounds-per-run R] [--jobs J] [--seed N]
       soak.py --self-test
Exits 0 when every round of every run passed; 1 with the problems found. --self-test feeds the
checks made-up traces of each fault and fails unless every one is caught.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

NO_LOG_BUILD = "mirabelto: --log does nothing in this build"
RESULT = 8  # the result scene's type number in `stats` events
ROUND_SECONDS = 29.0  # of running, from the music to the end
FRAME = 1.0 / 60
EPS = 3e-4  # the trace's times have four decimals
# A loop through round, end of round, result and retry takes about 40 s of game time under
# autoplay; a run is given enough for its rounds and stops at the first frame after the last.
LOOP_SECONDS = 45.0
# What may drift at the result screen from one loop to the next: the cache holds the last
# round's voices (a round sorts up to a dozen different characters), the routines a stray timer.
ASSET_SLACK = 12
ROUTINE_SLACK = 2


class Run:
    def __init__(self, program, seed, rounds, rss_kb_per_1000):
        self.program = program
        self.seed = seed
        self.rounds_wanted = rounds
        self.rss_kb_per_1000 = rss_kb_per_1000
        self.problems = []
        self.rounds = 0  # rounds that ended (Voice_Complete)
        self.results = 0  # result screens reached
        self.samples = []  # `stats` at each result screen
        self.wall = 0.0

    def fail(self, what):
        if len(self.problems) < 20:
            self.problems.append("seed %d: %s" % (self.seed, what))

    def line(self, ev):
        kind = ev.get("ev")
        t = ev.get("t", 0.0)
        if kind == "log":
            if ev.get("level") == "error" or ev.get("color") in ("ff0000", "ffff00") or "#ff0000" in ev.get("text", ""):
                self.fail("frame %s: error in the log: %s" % (ev.get("frame"), ev.get("text")))
        elif kind == "scene.start":
            name = ev.get("name")
            if name == "InGame":
                if self.in_round and not self.round_ended:
                    self.fail("frame %s: a round began before the last one ended" % ev.get("frame"))
                self.in_round = True
                self.round_ended = False
                self.music_at = None
            elif name == "InGameEnd" and self.in_round and not self.round_ended:
                self.fail("frame %s: the end-of-round screen before the round ended" % ev.get("frame"))
            elif name == "Result":
                self.results += 1
        elif kind == "sound" and self.in_round:
            name = ev.get("name")
            if name == "BGM_InGame01":
                self.music_at = t
            elif name == "Voice_Complete":
                self.round_ended = True
                self.rounds += 1
                if self.music_at is None:
                    self.fail("frame %s: a round ended that never started its music" % ev.get("frame"))
                else:
                    ran = t - self.music_at
                    if ran < ROUND_SECONDS - EPS or ran > ROUND_SECONDS + FRAME + EPS:
                        self.fail("frame %s: round %d ended after %.4f s of running, not on the first frame "
                                  "past 29 s" % (ev.get("frame"), self.rounds, ran))
        elif kind == "stats" and ev.get("scene") == RESULT:
            self.samples.append((self.rounds, ev))

    def check_flat(self):
        if len(self.samples) < 2:
            return
        first_round, base = self.samples[0]
        for rounds, s in self.samples[1:]:
            if s["objects"] != base["objects"]:
                self.fail("after round %d the result screen has %d live objects, after round %d it had %d" %
                          (rounds, s["objects"], first_round, base["objects"]))
                break
            if s["assets"] > base["assets"] + ASSET_SLACK or s["routines"] > base["routines"] + ROUTINE_SLACK:
                self.fail("after round %d: %d cached assets and %d routines, after round %d: %d and %d" %
                          (rounds, s["assets"], s["routines"], first_round, base["assets"], base["routines"]))
                break
        last_round, last = self.samples[-1]
        if self.rss_kb_per_1000 >= 0 and base["rssKb"] > 0 and last["rssKb"] > 0:
            grown = last["rssKb"] - base["rssKb"]
            # Per 1,000 rounds, with a floor of 1,000 rounds: a short run is held to the same total.
            allowed = self.rss_kb_per_1000 * max(1.0, (last_round - first_round) / 1000.0)
            if grown > allowed:
                self.fail("resident memory grew %d kB from round %d to round %d (allowed %d kB)" %
                          (grown, first_round, last_round, allowed))

    def go(self):
        self.in_round = False
        self.round_ended = False
        self.music_at = None
        seconds = self.rounds_wanted * LOOP_SECONDS
        args = [self.program, "--headless", "--autoplay", "mixed", "--seed", str(self.seed), "--log", "--stats",
                "--seconds", str(seconds), "--data-dir", os.path.join(self.dir, "data"), "--trace", "-"]
        start = time.time()
        with open(os.path.join(self.dir, "stderr"), "w+b") as err:
            proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=err)
            wanted = ('"ev":"log"', '"ev":"scene.start"', '"ev":"sound"', '"ev":"stats"')
            for raw in proc.stdout:
                text = raw.decode("utf-8", "replace")
                if not any(w in text for w in wanted):
                    continue
                try:
                    self.line(json.loads(text))
                except ValueError:
                    self.fail("a trace line is not JSON: %r" % text[:200])
            status = proc.wait()
            err.seek(0)
            stderr = err.read().decode("utf-8", "replace")
        self.wall = time.time() - start
        if status != 0:
            self.fail("the program ended with status %d; stderr ends: %s" % (status, stderr[-1500:]))
        # With --log every line on stderr is a log line "[rrggbb] text"; anything else is an error
        # or a crash report.
        for line in stderr.splitlines():
            if line.startswith(NO_LOG_BUILD):
                continue  # a release build: the errors still come through the trace
            if line and not (line.startswith("[") and line[7:9] == "] "):
                self.fail("stderr: %s" % line[:300])
                break
        if self.rounds < self.rounds_wanted:
            self.fail("only %d of %d rounds ended in %.0f s of game time" % (self.rounds, self.rounds_wanted, seconds))
        if self.results < self.rounds - 1:
            self.fail("%d rounds ended but only %d result screens came" % (self.rounds, self.results))
        if self.results >= 2 and len(self.samples) < 2:
            self.fail("no `stats` event at the result screens: was the program built with --stats?")
        self.check_flat()


def self_test():
    """Each fault, as the lines a faulty run would trace, must give a problem; a good run none."""
    def ev(t, kind, **fields):
        return dict(fields, frame=int(t * 60), t=t, ev=kind)

    def loop(t0, objects=160, rss=20000, ran=29.0 + FRAME / 2, log=None):
        lines = [ev(t0, "scene.start", name="InGame"), ev(t0 + 3, "sound", name="BGM_InGame01")]
        if log:
            lines.append(ev(t0 + 4, "log", **log))
        lines += [ev(t0 + 3 + ran, "sound", name="Voice_Complete"), ev(t0 + 34, "scene.start", name="InGameEnd"),
                  ev(t0 + 39, "scene.start", name="Result"),
                  ev(t0 + 39, "stats", scene=RESULT, objects=objects, routines=0, assets=25, rssKb=rss)]
        return lines

    def problems(loops):
        r = Run("-", 0, len(loops), 2048)
        r.in_round = r.round_ended = False
        r.music_at = None
        for i, kw in enumerate(loops):
            for line in loop(40.0 * i, **kw):
                r.line(line)
        r.check_flat()
        return r.problems

    cases = {
        "a good run": ([{}] * 5, False),
        "an object left over each loop": ([{"objects": 160 + i} for i in range(5)], True),
        "memory growing 1 MB a round": ([{"rss": 20000 + 1024 * i} for i in range(5)], True),
        "a round one second long": ([{}, {"ran": 30.0}, {}], True),
        "a round ended early": ([{}, {"ran": 28.5}, {}], True),
        "an error line": ([{}, {"log": {"text": "no template", "level": "error"}}], True),
        "a red log line": ([{}, {"log": {"text": "missing", "color": "ff0000"}}], True),
    }
    bad = []
    for name, (loops, faulty) in cases.items():
        found = problems(loops)
        if bool(found) != faulty:
            bad.append("%s: %s" % (name, found or "nothing found"))
    for b in bad:
        print("soak self-test: " + b, file=sys.stderr)
    return 1 if bad else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--rounds", type=int, default=10000)
    ap.add_argument("--rounds-per-run", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=max(1, min(os.cpu_count() or 1, 8)))
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--rss-kb-per-1000", type=int, default=2048,
                    help="resident memory growth allowed per 1,000 rounds, in kilobytes "
                         "(negative: not checked)")
    ap.add_argument("--work-dir", default=None)
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 31)
    rng = random.Random(seed)
    root = args.work_dir or tempfile.mkdtemp(prefix="soak-")
    runs = []
    left = args.rounds
    while left > 0:
        n = min(args.rounds_per_run, left)
        runs.append(Run(args.program, rng.randrange(1 << 32), n, args.rss_kb_per_1000))
        left -= n
    for i, r in enumerate(runs):
        r.dir = os.path.join(root, "run%d" % i)
        os.makedirs(r.dir, exist_ok=True)
    queue = list(runs)
    lock = threading.Lock()

    def worker():
        while True:
            with lock:
                if not queue:
                    return
                r = queue.pop(0)
            try:
                r.go()
            except Exception as e:  # a broken checker must fail the soak too
                r.fail("checker: %r" % e)

    start = time.time()
    threads = [threading.Thread(target=worker) for _ in range(min(args.jobs, len(runs)))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.time() - start
    problems = [p for r in runs for p in r.problems]
    rounds = sum(r.rounds for r in runs)
    growth = []
    for r in runs:
        if len(r.samples) >= 2:
            growth.append("%+d kB" % (r.samples[-1][1]["rssKb"] - r.samples[0][1]["rssKb"]))
    objects = sorted({s["objects"] for r in runs for _, s in r.samples})
    print("soak: %d rounds in %d runs in %.0f s (seed %d, %d jobs); live objects at the result screen: %s; "
          "memory after the first round: %s" %
          (rounds, len(runs), took, seed, len(threads), objects, ", ".join(growth) or "-"))
    if problems:
        print("soak: FAILED (runs kept in %s)" % root, file=sys.stderr)
        for p in problems[:40]:
            print("  " + p, file=sys.stderr)
        return 1
    if not args.work_dir:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
