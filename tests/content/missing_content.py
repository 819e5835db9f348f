#!/usr/bin/env python3
"""Deletes each file of the game's content in turn and plays once without it.

The content folder is put together as the install lays it out (the authored files without their
SVG sources, and the generated pictures, sounds and atlases). First the whole folder must play
Home -> pre-game -> round -> end of round -> result with no error in the log. Then, for every file
but Scenes/Boot.json (without which --content refuses the folder: checked on its own, exit 2 and
one line naming the file), a copy of the folder without that file is played the same way under
--autoplay right with --log. Each run must:
- end by itself, within the wall-clock limit, with status 0 (no crash, no abort, no hang);
- write nothing to stderr but log lines (no sanitizer report, no stray output);
- when the play reads the file at all (the whole folder's play changed its read time): say what is
  missing, in at least one log line that names the file (its path under the content folder without
  the extension, or the part a loader is asked for), and say each such line once on a screen (the
  resource service's "not found" line excepted: it reports every request that fails);
- when the play never reads it: play exactly as well without it (no error line, the result screen).
A play that cannot reach the result screen without the file must end on Home (sent back there,
or never able to leave it), never stuck on another screen with no way on.

Usage: missing_content.py PROGRAM SOURCE_CONTENT GENERATED_CONTENT [--sample] [--jobs J] [--verbose]
--sample plays one file of each kind (folder and extension) instead of every file. Exits 77 (skip)
on a file system that keeps no read times, and in a build without the diagnostic log.
"""
import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

PLAY_SECONDS = 45  # Home at 0.2 s, the round over at about 35 s, the result screen at about 40 s
WALL_LIMIT = 120
STUCK_SECONDS = 10  # on a screen other than Home without a move for this long at the end: stuck


def gather(source, generated, into):
    for root, skip in ((source, lambda rel: rel.endswith(".svg") or rel.split("/")[0] == "icons"),
                       (generated, lambda rel: rel.endswith(".tmp"))):
        for dirpath, _, files in os.walk(root):
            for f in files:
                rel = os.path.relpath(os.path.join(dirpath, f), root).replace(os.sep, "/")
                if skip(rel):
                    continue
                dest = os.path.join(into, rel)
                os.makedirs(os.path.dirname(dest), exist_ok=True)
                shutil.copyfile(os.path.join(dirpath, f), dest)


def files_of(folder):
    out = []
    for dirpath, _, files in os.walk(folder):
        for f in files:
            out.append(os.path.relpath(os.path.join(dirpath, f), folder).replace(os.sep, "/"))
    return sorted(out)


def copy_without(base, missing, into):
    for rel in files_of(base):
        if rel == missing:
            continue
        dest = os.path.join(into, rel)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        os.link(os.path.join(base, rel), dest)


def is_problem(ev):
    return ev.get("level") == "error" or ev.get("color") in ("ff0000", "ffff00") or "#ff0000" in ev.get("text", "")


def play(program, content, work):
    """Plays once; returns (status, stderr, log events, scenes started, wall seconds)."""
    trace = os.path.join(work, "trace.jsonl")
    args = [program, "--headless", "--autoplay", "mixed", "--seed", "1", "--log", "--seconds", str(PLAY_SECONDS),
            "--content", content, "--data-dir", os.path.join(work, "data"), "--trace", trace]
    start = time.time()
    try:
        proc = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=WALL_LIMIT)
        status, err = proc.returncode, proc.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired as e:
        status, err = "hang", (e.stderr or b"").decode("utf-8", "replace")
    took = time.time() - start
    logs, scenes = [], []
    if os.path.exists(trace):
        with open(trace, "rb") as f:
            for raw in f:
                try:
                    ev = json.loads(raw)
                except ValueError:
                    continue
                if ev.get("ev") == "log":
                    ev["visit"] = len(scenes)  # which screen visit it came in
                    logs.append(ev)
                elif ev.get("ev") == "scene.start":
                    scenes.append(ev.get("name"))
                    logs.append({"ev": "scene.start", "t": ev.get("t", 0.0)})
    return status, err, logs, scenes, took


def stray_stderr(err):
    # With --log every stderr line is a log line "[rrggbb] text" or an error "mirabelto: text".
    for line in err.splitlines():
        if line and not ((line.startswith("[") and line[7:9] == "] ") or line.startswith("mirabelto: ")):
            return line
    return None


def names(text, rel):
    """Whether a log line names the file: its content path without the extension, or the part of
    that path a loader is asked for ("SE/Voice_Start" of "Audio/SE/Voice_Start")."""
    if text.startswith("content from "):
        return False
    path = os.path.splitext(rel)[0]
    under = path.split("/", 1)[1] if "/" in path else ""
    return path in text or ("/" in under and under in text)


def check_one(program, base, rel, read, root):
    work = tempfile.mkdtemp(dir=root)
    content = os.path.join(work, "content")
    copy_without(base, rel, content)
    status, err, logs, scenes, took = play(program, content, work)
    shutil.rmtree(work, ignore_errors=True)
    problems = []
    if status != 0:
        problems.append("the play ended with status %s; stderr ends: %s" % (status, err[-800:]))
    stray = stray_stderr(err)
    if stray:
        problems.append("stray output on stderr: %s" % stray[:300])
    last_move = max([e["t"] for e in logs if e["ev"] == "scene.start"] or [0.0])
    logs = [e for e in logs if e["ev"] == "log"]
    naming = [e for e in logs if names(e.get("text", ""), rel)]
    if read:
        if not naming:
            shown = [e.get("text", "") for e in logs if is_problem(e)][:5]
            problems.append("no log line names it; the error lines: %s" % shown)
        seen = set()
        for e in naming:
            # The resource service reports every request that fails, as often as it is asked.
            if e.get("text", "").endswith("が見つかりませんでした。"):
                continue
            key = (e["visit"], e.get("text"))
            if key in seen:
                problems.append("said more than once on one screen: %s" % e.get("text"))
                break
            seen.add(key)
    else:
        # The whole play never reads it: without it, the play must go exactly as well.
        errors = [e.get("text", "") for e in logs if is_problem(e)]
        if errors:
            problems.append("a file the play never reads, yet without it: %s" % errors[:3])
        if "Result" not in scenes:
            problems.append("a file the play never reads, yet without it the result screen never came")
    reached = "Result" in scenes
    # A play that cannot get through must come back to (or stay at) Home, not sit on a screen
    # with no way on: the last screen is Home, or the screens were still moving near the end.
    if not reached and scenes and scenes[-1] != "Home" and last_move < PLAY_SECONDS - STUCK_SECONDS:
        problems.append("the play stuck on %s from %.1f s (screens: %s)" %
                        (scenes[-1], last_move, " ".join(scenes[:12])))
    return rel, problems, [e.get("text") for e in naming[:1]], reached, took


def sample_of(files):
    seen, out = set(), []
    for rel in files:
        kind = (rel.split("/")[0], os.path.splitext(rel)[1])
        if kind not in seen:
            seen.add(kind)
            out.append(rel)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("source")
    ap.add_argument("generated")
    ap.add_argument("--sample", action="store_true")
    ap.add_argument("--jobs", type=int, default=max(1, min(os.cpu_count() or 1, 8)))
    ap.add_argument("--verbose", action="store_true", help="print each file's log line")
    args = ap.parse_args()
    root = tempfile.mkdtemp(prefix="missing-content-")
    failures = []
    try:
        base = os.path.join(root, "base")
        gather(args.source, args.generated, base)
        start = time.time()

        # The whole folder plays clean: any error line later is the missing file's doing. Its read
        # times tell which files a play reads at all: each file starts with a read time older than
        # its change time, which the file system then updates on the first read (relatime).
        files = [f for f in files_of(base) if f != "Scenes/Boot.json"]
        for rel in files:
            p = os.path.join(base, rel)
            os.utime(p, (0, os.stat(p).st_mtime))
        status, err, logs, scenes, _ = play(args.program, base, tempfile.mkdtemp(dir=root))
        if "--log does nothing in this build" in err:
            print("missing_content: this build has no diagnostic log to read (a debug build has)", file=sys.stderr)
            return 77
        read = {rel for rel in files if os.stat(os.path.join(base, rel)).st_atime != 0}
        if not read:
            print("missing_content: this file system keeps no read times (noatime); cannot tell which files "
                  "a play reads", file=sys.stderr)
            return 77
        errors = [e.get("text") for e in logs if e["ev"] == "log" and is_problem(e)]
        if status != 0 or errors or "Result" not in scenes or stray_stderr(err):
            print("missing_content: the whole content does not play clean: status %s, errors %s, scenes %s, %s" %
                  (status, errors[:5], scenes, err[-500:]), file=sys.stderr)
            return 1

        # Without the scene the game starts with, the folder is refused before anything starts.
        no_boot = os.path.join(root, "no-boot")
        copy_without(base, "Scenes/Boot.json", no_boot)
        proc = subprocess.run([args.program, "--headless", "--seconds", "1", "--content", no_boot, "--data-dir",
                               os.path.join(root, "no-boot-data")], capture_output=True, timeout=WALL_LIMIT)
        lines = proc.stderr.decode("utf-8", "replace").splitlines()
        if proc.returncode != 2 or len(lines) != 1 or "Scenes/Boot.json" not in lines[0]:
            failures.append("Scenes/Boot.json: want exit 2 and one line naming it, got %s: %s" %
                            (proc.returncode, lines))

        if args.sample:
            files = sample_of(files)
        reached = 0
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            jobs = [pool.submit(check_one, args.program, base, rel, rel in read, root) for rel in files]
            for job in jobs:
                rel, problems, line, got_result, took = job.result()
                reached += got_result
                for p in problems:
                    failures.append("%s: %s" % (rel, p))
                if args.verbose:
                    print("%-50s %-6s %5.1fs %s" % (rel, "result" if got_result else "-", took, line[0] if line else ""))
        print("missing_content: %d files deleted one at a time (%d of them read in a play), and "
              "Scenes/Boot.json, in %.0f s; %d plays still reached the result screen" %
              (len(files), len(read & set(files)), time.time() - start, reached))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print("missing_content: FAILED", file=sys.stderr)
        for f in failures:
            print("  " + f, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
