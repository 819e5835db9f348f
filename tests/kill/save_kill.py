#!/usr/bin/env python3
"""Kills the real game with SIGKILL at random moments of a saving play, over and over.

Each worker has a data folder of its own and loops: start the game headless under --autoplay mixed
(every round writes the play count when it starts, the high score and the total when it ends), kill
it after a random wait, then read the save the kill left. The save must be one the game had really
written: before the run the file held some entries; each frame's `pref` trace events (the trace is
flushed line by line, and a value is traced before it is stored) give the entries the store held
when that frame's end wrote the file. The save after the kill must equal, on every key, the file
before the run or one of those frame-end states: never a mix of two writes, never a value dropped
back to its default, never a damaged file set aside. The next run's first play count must be the
saved one plus one, which shows the game itself read that save.

With --share the kills land while the result board takes screenshots: a replay presses SHARE
four times a second of game time beside the autoplayer, and each kill comes at a random moment after the board
has shown. Then also the picture at SocialShare/screenshot.png, when there is one, must be a whole
PNG (every chunk there and its checksum right, ending in IEND): never a capture cut short.

Usage: save_kill.py PROGRAM [--kills N] [--workers W] [--max-wait S] [--seed N] [--share]
       save_kill.py PROGRAM --self-test
Exits 0 when every kill left a good save, 1 with the first bad one described. --self-test plants
each kind of bad save in turn right after a kill and fails unless the checker catches every one,
and a cut-short picture likewise.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import zlib

PLAY_COUNT = "InGame_PlayCount"
HIGH_SCORE = "Score_HighScore"
TOTAL_SCORE = "Score_TotalScore"


class Bad(Exception):
    pass


# The share replay: SHARE pressed every fifth frame of --dt SHARE_DT, which does nothing on the
# other screens (there is no such button there) and keeps the result board capturing while it
# shows, with a picture in place between captures.
SHARE_DT = 0.05


def share_replay(path):
    with open(path, "w") as f:
        f.write('{"seed":0,"dt":%s}\n' % SHARE_DT)
        for i in range(1, 20001):
            f.write('{"t":%.2f,"press":"BtnShare"}\n' % (i * SHARE_DT * 5))


def tiny_png():
    """A whole 1 x 1 PNG, made here so the self-test needs no picture file."""
    def chunk(kind, body):
        return (len(body).to_bytes(4, "big") + kind + body +
                zlib.crc32(kind + body).to_bytes(4, "big"))
    header = (1).to_bytes(4, "big") * 2 + bytes([8, 2, 0, 0, 0])
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"\x00\xff\x80\x00")) + chunk(b"IEND", b""))


def check_png(path):
    """Raises Bad unless the file at path is a whole PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        raise Bad("%s is not a PNG (%d bytes)" % (path, len(data)))
    at = 8
    while True:
        if at + 12 > len(data):
            raise Bad("%s is cut short at %d bytes: no IEND" % (path, len(data)))
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        end = at + 12 + length
        if end > len(data):
            raise Bad("%s is cut short at %d bytes inside a %r chunk" % (path, len(data), kind))
        if zlib.crc32(data[at + 4:end - 4]) != int.from_bytes(data[end - 4:end], "big"):
            raise Bad("%s has a bad checksum in a %r chunk" % (path, kind))
        at = end
        if kind == b"IEND":
            break
    if at != len(data):
        raise Bad("%s has %d bytes after IEND" % (path, len(data) - at))


def read_save(folder):
    """The entries of prefs.json as {key: value}, {} when there is no file. Raises Bad on damage."""
    path = os.path.join(folder, "prefs.json")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    try:
        doc = json.loads(data.decode("utf-8"))
        return {k: e["value"] for k, e in doc["entries"].items()}
    except (ValueError, KeyError, TypeError) as e:
        raise Bad("prefs.json does not read as a save (%s): %r" % (e, data[:300]))


def read_trace(path):
    """The trace's events; a last line cut by the kill is dropped."""
    events = []
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    for i, line in enumerate(lines):
        if not line:
            continue
        try:
            events.append(json.loads(line))
        except ValueError:
            if i < len(lines) - 1 and lines[i + 1]:
                raise Bad("trace line %d is not JSON: %r" % (i + 1, line[:200]))
    return events


def written_states(before, events):
    """Every set of entries a write of this run can have put on disk, as sorted item tuples."""
    state = dict(before or {})
    states = [tuple(sorted(state.items()))]
    frame = None
    for ev in events:
        if ev.get("ev") != "pref":
            continue
        if frame is not None and ev["frame"] != frame:
            states.append(tuple(sorted(state.items())))
        frame = ev["frame"]
        state[ev["key"]] = ev["value"]
    states.append(tuple(sorted(state.items())))
    return set(states), state


def check_consistent(save):
    if save is None:
        return
    for key in (PLAY_COUNT, HIGH_SCORE, TOTAL_SCORE):
        if key in save and not isinstance(save[key], int):
            raise Bad("%s is not a whole number: %r" % (key, save[key]))
    if save.get(HIGH_SCORE, 0) > save.get(TOTAL_SCORE, 0):
        raise Bad("high score %s above the total %s" % (save.get(HIGH_SCORE), save.get(TOTAL_SCORE)))


class Worker:
    def __init__(self, program, root, index, kills, max_wait, rng, plant=None, replay=None):
        self.plant = plant  # self-test: spoils the save after the kill, before the check
        self.replay = replay  # --share: the replay that presses SHARE; kills come on the board
        self.shots = 0  # kills that left a picture (checked whole)
        self.mid_shot = 0  # kills that left a half-made screenshot.png.tmp behind
        self.program = program
        self.folder = os.path.join(root, "w%d" % index, "data")
        self.trace = os.path.join(root, "w%d" % index, "trace.jsonl")
        os.makedirs(self.folder)
        self.kills = kills
        self.max_wait = max_wait
        self.rng = rng
        self.mid_write = 0  # kills that left a half-made prefs.json.tmp behind
        self.writes = 0  # frame-end writes the traces showed
        self.previous = None  # the save as checked after the last kill
        self.highest = {PLAY_COUNT: 0, TOTAL_SCORE: 0}

    def one(self, n):
        before = read_save(self.folder)
        seed = self.rng.randrange(1 << 32)
        # A kill before the game opens its trace must not leave the last run's trace to be read.
        if os.path.exists(self.trace):
            os.remove(self.trace)
        args = [self.program, "--headless", "--autoplay", "mixed", "--seed", str(seed), "--seconds", "100000",
                "--data-dir", self.folder, "--trace", self.trace]
        if self.replay:
            args += ["--replay", self.replay]
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if self.replay:
            self.wait_for_board(proc)
        time.sleep(self.rng.uniform(0.0, self.max_wait))
        proc.send_signal(signal.SIGKILL)
        _, err = proc.communicate()
        if proc.returncode != -signal.SIGKILL:
            raise Bad("the game ended by itself with %s before the kill: %s" % (proc.returncode, err.decode()[-2000:]))
        if err.strip():
            raise Bad("the game wrote to stderr: %s" % err.decode()[-2000:])
        events = read_trace(self.trace) if os.path.exists(self.trace) else []
        if self.plant:
            self.plant(self.folder, events)
        states, _ = written_states(before, events)
        self.writes += len(states) - 1
        # The game read the save it was given: its first play count follows the saved one.
        counts = [e["value"] for e in events if e.get("ev") == "pref" and e.get("key") == PLAY_COUNT]
        if counts and counts[0] != (before or {}).get(PLAY_COUNT, 0) + 1:
            raise Bad("the save held play count %s but the game counted %s next" %
                      ((before or {}).get(PLAY_COUNT), counts[0]))
        shot = os.path.join(self.folder, "SocialShare", "screenshot.png")
        if os.path.exists(shot):
            self.shots += 1
            check_png(shot)
        if os.path.exists(shot + ".tmp"):
            self.mid_shot += 1
        save = read_save(self.folder)
        leftovers = sorted(f for f in os.listdir(self.folder) if "corrupt" in f)
        if leftovers:
            raise Bad("the game set a damaged save aside: %s" % leftovers)
        if os.path.exists(os.path.join(self.folder, "prefs.json.tmp")):
            self.mid_write += 1
        if save is None:
            if before is not None:
                raise Bad("the save is gone; before the run it held %s" % before)
            return  # no write finished yet: the old state, no file
        if tuple(sorted(save.items())) not in states:
            raise Bad("the save %s is none the game wrote; before the run %s, written since: %s" %
                      (save, before, [e for e in events if e.get("ev") == "pref"]))
        check_consistent(save)
        for key in self.highest:
            if save.get(key, 0) < self.highest[key]:
                raise Bad("%s went down from %s to %s" % (key, self.highest[key], save.get(key, 0)))
            self.highest[key] = save.get(key, 0)

    def wait_for_board(self, proc):
        """Returns once the trace shows the result board, the game having got there by itself."""
        deadline = time.time() + 60
        while time.time() < deadline:
            if proc.poll() is not None:
                return
            try:
                with open(self.trace, "rb") as f:
                    if b'"ev":"scene.start","name":"Result"' in f.read():
                        return
            except FileNotFoundError:
                pass
            time.sleep(0.01)
        raise Bad("the game never reached the result board")

    def run(self):
        for n in range(self.kills):
            try:
                self.one(n)
            except Bad as e:
                raise Bad("%s, kill %d: %s" % (self.folder, n + 1, e))


def rewrite_entries(folder, change):
    path = os.path.join(folder, "prefs.json")
    with open(path) as f:
        doc = json.load(f)
    change(doc["entries"])
    with open(path, "w") as f:
        json.dump(doc, f)


def older_total(entries, events):
    totals = [e["value"] for e in events if e.get("ev") == "pref" and e.get("key") == TOTAL_SCORE]
    entries[TOTAL_SCORE]["value"] = totals[0] - 1  # a total from before this run's writes


# Bad saves a broken store could leave, each of which the check must refuse.
PLANTS = {
    "a total from another write": older_total,
    "the high score back at its default": lambda entries, events: entries.pop(HIGH_SCORE),
    "a high score above the total": lambda entries, events: entries[HIGH_SCORE].update(
        value=entries[TOTAL_SCORE]["value"] + 1),
}


def self_test(program, seed):
    """Runs a worker until a run has written a total, then plants each fault after one more kill."""
    root = tempfile.mkdtemp(prefix="save-kill-self-test-")
    missed = []
    try:
        for i, (name, spoil) in enumerate(list(PLANTS.items()) + [("a file cut short", None)]):
            w = Worker(program, root, i, 1, 1.5, random.Random(seed + i))
            for _ in range(40):  # until a save with a total exists, with plain kills
                w.one(0)
                if (read_save(w.folder) or {}).get(TOTAL_SCORE):
                    break
            else:
                raise Bad("forty runs never saved a total")

            def plant(folder, events, spoil=spoil):
                if spoil is None:
                    path = os.path.join(folder, "prefs.json")
                    with open(path, "rb") as f:
                        data = f.read()
                    with open(path, "wb") as f:
                        f.write(data[: len(data) // 2])
                elif any(e.get("ev") == "pref" and e.get("key") == TOTAL_SCORE for e in events):
                    rewrite_entries(folder, lambda entries: spoil(entries, events))
                else:
                    raise Bad("no total written in the planted run")  # not the checker's doing

            w.plant = plant
            w.max_wait = 1.5  # long enough for a round's end to write its total
            for _ in range(10):
                try:
                    w.one(0)
                except Bad as e:
                    if "no total written in the planted run" in str(e):
                        continue
                    print("save_kill self-test: caught %s: %s" % (name, str(e)[:160]))
                    break
                missed.append(name)
                break
            else:
                raise Bad("ten runs never wrote a total to spoil")
        # A picture cut short under the final name, as an in-place write killed half way leaves it.
        w = Worker(program, root, len(PLANTS) + 1, 1, 0.3, random.Random(seed), replay=os.path.join(root, "share.jsonl"))
        share_replay(w.replay)

        def cut_picture(folder, events):
            shot = os.path.join(folder, "SocialShare", "screenshot.png")
            # Every SHARE deletes the last picture before capturing, and a capture now ends with an
            # fsync, so a kill on a busy machine often finds none: then a small whole PNG stands in.
            if os.path.exists(shot):
                with open(shot, "rb") as f:
                    data = f.read()
            else:
                os.makedirs(os.path.dirname(shot), exist_ok=True)
                data = tiny_png()
            with open(shot, "wb") as f:
                f.write(data[: len(data) // 2])

        w.plant = cut_picture
        try:
            w.one(0)
            missed.append("a picture cut short")
        except Bad as e:
            if "cut short" not in str(e):
                raise
            print("save_kill self-test: caught a picture cut short: %s" % str(e)[:160])
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if missed:
        print("save_kill self-test: the check let these through: %s" % ", ".join(missed), file=sys.stderr)
        return 1
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--kills", type=int, default=200)
    ap.add_argument("--workers", type=int, default=max(1, min(os.cpu_count() or 1, 8)))
    ap.add_argument("--max-wait", type=float, default=0.5, help="longest wait before a kill, in seconds")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--keep", action="store_true", help="keep the data folders and traces")
    ap.add_argument("--self-test", action="store_true")
    ap.add_argument("--share", action="store_true", help="kill while the result board takes screenshots")
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
    if args.self_test:
        return self_test(args.program, seed)
    root = tempfile.mkdtemp(prefix="save-kill-")
    replay = None
    if args.share:
        replay = os.path.join(root, "share.jsonl")
        share_replay(replay)
    workers = []
    for i in range(args.workers):
        count = args.kills // args.workers + (1 if i < args.kills % args.workers else 0)
        workers.append(Worker(args.program, root, i, count, args.max_wait, random.Random(seed * 1000 + i),
                              replay=replay))
    failures = []

    def go(w):
        try:
            w.run()
        except Bad as e:
            failures.append(str(e))
        except Exception as e:  # a broken checker must fail the test too
            failures.append("%s: %r" % (w.folder, e))

    start = time.time()
    threads = [threading.Thread(target=go, args=(w,)) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.time() - start
    plays = sum(w.highest[PLAY_COUNT] for w in workers)
    print("save_kill: %d kills in %.1f s (seed %d, %d workers): %d saves written, %d rounds counted, "
          "%d kills in the middle of a write" %
          (args.kills, took, seed, args.workers, sum(w.writes for w in workers), plays,
           sum(w.mid_write for w in workers)))
    if args.share:
        print("save_kill: %d kills left a picture, all whole; %d kills in the middle of writing one" %
              (sum(w.shots for w in workers), sum(w.mid_shot for w in workers)))
    sys.stdout.flush()
    if failures:
        print("save_kill: FAILED (data kept in %s)" % root, file=sys.stderr)
        for f in failures:
            print("  " + f, file=sys.stderr)
        return 1
    if not args.keep:
        shutil.rmtree(root, ignore_errors=True)
    else:
        print("save_kill: data in %s" % root)
    if plays == 0:
        print("save_kill: no round ever started: the kills came too early to test anything", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
