#!/usr/bin/env python3
"""What a screen costs in a window at rest: the game's process and the X server, in cores (CPU time
over wall time), on a virtual display of its own (Xvfb), builds taken in turns.

  bench/window_cores.py [--screen 1080x1920] [--window 640x1136] [--scene home|round]
                        [--runs N] [--seconds S] BINARY [BINARY...]

--window sets the window's size (through the remembered placement in a fresh data folder); without
it the window opens at the size the game picks for that screen. --scene home measures Home from
--skip seconds after its start; --scene round plays with the autoplayer and measures the round from
one second after it starts. SDL_RENDER_DRIVER defaults to software. Prints, per binary, the range and
median over the runs of the game's cores and the X server's.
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


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return n
    sys.exit("window_cores: no free display number")


def one_run(binary, args, scene):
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
        cmd = [binary, "--data-dir", data, "--trace", "-", "--seconds", "600"]
        marker = '"name":"Home"'
        if scene == "round":
            cmd += ["--autoplay", "right"]
            marker = '"name":"InGame"'
        game = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        started = threading.Event()

        def read():
            for line in game.stdout:
                if '"ev":"scene.start"' in line and marker in line:
                    started.set()

        threading.Thread(target=read, daemon=True).start()
        if not started.wait(30):
            game.kill()
            sys.exit(f"window_cores: {binary} never started the scene")
        time.sleep(args.skip if scene == "home" else 1.0)
        g0, x0, t0 = cpu_seconds(game.pid), cpu_seconds(xvfb.pid), time.monotonic()
        time.sleep(args.seconds)
        g1, x1, t1 = cpu_seconds(game.pid), cpu_seconds(xvfb.pid), time.monotonic()
        game.terminate()
        game.wait(10)
        return (g1 - g0) / (t1 - t0), (x1 - x0) / (t1 - t0)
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
    p.add_argument("binaries", nargs="+")
    args = p.parse_args()
    if args.scene == "round":
        args.seconds = min(args.seconds, 20.0)  # the round lasts 30 s
    got = {b: ([], []) for b in args.binaries}
    for _ in range(args.runs):
        for b in args.binaries:
            g, x = one_run(b, args, args.scene)
            got[b][0].append(g)
            got[b][1].append(x)
    print(f"{args.scene}, screen {args.screen}, window {args.window or 'as the game opens it'}, "
          f"{args.runs} runs of {args.seconds:g} s, cores (min-max, median)")
    for b, (g, x) in got.items():
        print(f"  game {min(g):.3f}-{max(g):.3f} ({statistics.median(g):.3f})  "
              f"X server {min(x):.3f}-{max(x):.3f} ({statistics.median(x):.3f})  {b}")


if __name__ == "__main__":
    main()
