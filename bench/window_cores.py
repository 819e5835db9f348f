#!/usr/bin/env python3
"""What a screen costs in a window at rest: the game's process and the X server, in cores (CPU time
over wall time), on a virtual display of its own (Xvfb), builds taken in turns.

  bench/window_cores.py [--screen 1080x1920] [--window 640x1136] [--scene home|round]
                        [--runs N] [--seconds S] [--threads] [--sound null]
                        [--floor BENCH_FLOOR [--damage SHARE]] BINARY [BINARY...]

--window sets the window's size (through the remembered placement in a fresh data folder); without
it the window opens at the size the game picks for that screen. --scene home measures Home from
--skip seconds after its start; --scene round plays with the autoplayer and measures the round from
one second after it starts. SDL_RENDER_DRIVER defaults to software. Prints, per binary, the range and
median over the runs of the game's cores (all its threads, user and system time) and the X server's.

--threads splits the game's cores into its main thread (the frame loop: game steps, drawing, showing
the window, event polling, the pacer's sleep) and all its other threads (the sound mixer, the
picture decoders, the analytics writer). --sound null opens OpenAL Soft's null output: a machine
without a sound card (a CI box) plays silently and runs no mixer at all, which leaves the mixer out
of the figure; the null output mixes in real time as a sound card would and drops the result. Each
line says how many of the runs played silently; the header gives the machine's load (one-minute
average) before and after.

--floor (Home only) adds, in turn with the binaries, `bench_floor --rest`: a window of the same size
that only polls events, fills a band of SHARE of its height (0.415, Home's damage at rest at
640 x 1136) and shows it at each step of the game's pacer. It is what SDL and X take to show a
frame's damage at the display's rate with next to no drawing.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid, tid=None):
    path = f"/proc/{pid}/stat" if tid is None else f"/proc/{pid}/task/{tid}/stat"
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def thread_seconds(pid):
    """CPU seconds of each of the process's live threads, by thread id."""
    got = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            got[tid] = cpu_seconds(pid, tid)
        except (FileNotFoundError, ProcessLookupError):
            pass  # ended while we looked
    return got


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    sys.exit("window_cores: no free display number")


def one_run(binary, args, scene, floor=False):
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", f"{args.screen}x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    data = tempfile.mkdtemp(prefix="mirabelto-cores-")
    try:
        for _ in range(200):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                break
            time.sleep(0.02)
        if args.window:
            w, h = (int(v) for v in args.window.split("x"))
            with open(os.path.join(data, "window.json"), "w") as f:
                json.dump({"version": 1, "width": w, "height": h}, f)
        env = dict(os.environ, DISPLAY=f":{display}")
        env.setdefault("SDL_RENDER_DRIVER", "software")
        if args.sound == "null":
            env["ALSOFT_DRIVERS"] = "null"
        cmd = [binary, "--data-dir", data, "--trace", "-", "--seconds", "600"]
        marker = '"name":"Home"'
        if floor:
            cmd = [binary, "--rest", "--damage", str(args.damage)] + (["--size", args.window] if args.window else [])
            marker = "ready"
        elif scene == "round":
            cmd += ["--autoplay", "right"]
            marker = '"name":"InGame"'
        game = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        started = threading.Event()
        silent = []

        def read():
            for line in game.stdout:
                if marker in line and (floor or '"ev":"scene.start"' in line):
                    started.set()

        def read_errors():
            for line in game.stderr:
                if "playing silently" in line:
                    silent.append(line)

        threading.Thread(target=read, daemon=True).start()
        threading.Thread(target=read_errors, daemon=True).start()
        if not started.wait(30):
            game.kill()
            sys.exit(f"window_cores: {binary} never started the scene")
        time.sleep(args.skip if scene == "home" else 1.0)
        g0, th0, x0, t0 = cpu_seconds(game.pid), thread_seconds(game.pid), cpu_seconds(xvfb.pid), time.monotonic()
        time.sleep(args.seconds)
        g1, th1, x1, t1 = cpu_seconds(game.pid), thread_seconds(game.pid), cpu_seconds(xvfb.pid), time.monotonic()
        game.terminate()
        game.wait(10)
        wall = t1 - t0
        main_id = str(game.pid)
        main = th1.get(main_id, 0) - th0.get(main_id, 0)
        # Threads that ended inside the window are missing from both; the process total keeps them.
        others = sum(v - th0.get(tid, 0) for tid, v in th1.items() if tid != main_id)
        return {"game": (g1 - g0) / wall, "main": main / wall, "others": others / wall,
                "x": (x1 - x0) / wall, "silent": bool(silent)}
    finally:
        xvfb.terminate()
        xvfb.wait(10)
        shutil.rmtree(data, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--screen", default="1080x1920")
    p.add_argument("--window", default="")
    p.add_argument("--scene", choices=["home", "round"], default="home")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--seconds", type=float, default=5.0)
    p.add_argument("--skip", type=float, default=3.0, help="seconds after Home's start before measuring")
    p.add_argument("--threads", action="store_true", help="split the game's cores: main thread, other threads")
    p.add_argument("--sound", choices=["as-is", "null"], default="as-is",
                   help="null: OpenAL Soft's null output, so the mixer runs without a sound card")
    p.add_argument("--floor", default="", help="bench_floor, to run its --rest window in turn with the binaries")
    p.add_argument("--damage", type=float, default=0.415, help="share of the floor window's height it shows")
    p.add_argument("binaries", nargs="+")
    args = p.parse_args()
    if args.scene == "round":
        args.seconds = min(args.seconds, 20.0)  # the round lasts 30 s
    if args.floor and args.scene != "home":
        sys.exit("window_cores: --floor is for Home")
    got = {b: [] for b in args.binaries}
    floor = []
    load_before = os.getloadavg()[0]
    for _ in range(args.runs):
        if args.floor:
            floor.append(one_run(args.floor, args, args.scene, floor=True))
        for b in args.binaries:
            got[b].append(one_run(b, args, args.scene))
    print(f"{args.scene}, screen {args.screen}, window {args.window or 'as the game opens it'}, "
          f"{args.runs} runs of {args.seconds:g} s, sound {args.sound}, machine load {load_before:.1f} -> "
          f"{os.getloadavg()[0]:.1f}, cores (min-max, median)")

    def spread(runs, key):
        v = [r[key] for r in runs]
        return f"{min(v):.3f}-{max(v):.3f} ({statistics.median(v):.3f})"

    if floor:
        got = {f"{args.floor} --rest --damage {args.damage:g} (floor)": floor, **got}
    for b, runs in got.items():
        split = f"  main thread {spread(runs, 'main')}  other threads {spread(runs, 'others')}" if args.threads else ""
        silent = "" if runs is floor else f"  silent {sum(r['silent'] for r in runs)}/{len(runs)}"
        print(f"  game {spread(runs, 'game')}{split}  X server {spread(runs, 'x')}{silent}  {b}")


if __name__ == "__main__":
    main()
