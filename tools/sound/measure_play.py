#!/usr/bin/env python3
"""Measures the recording of a whole play against its trace, the way a player hears the mix.

    measure_play.py RECORDING.wav TRACE.jsonl CONTENT_DIR [--check] [--offset S]
                    [--music-stem MUSIC.wav --effects-stem EFFECTS.wav]

RECORDING is 16-bit PCM as OpenAL Soft's wave-file backend writes it; TRACE is the game's trace of
the same play (its "sound" events say which clip started when); CONTENT_DIR holds the built
Audio/ clips. Loudness and true peak come from ffmpeg's EBU R128 meter (ebur128), in LUFS and
dBTP. Prints the figures; with --check exits 1 when one misses its mark:

- no sample at full scale, and a true peak of at most -1 dBTP over the whole play;
- every voice at least 6 dB over the music under it: the momentary loudness (400 ms) of the
  voice's loudest window, less the music's share, against the music alone in the quiet windows
  just before and after it (only voices with such windows are measured: at least 0.45 s away from
  every other effect or voice);
- no clip under Audio/SE whose first or last 5 ms reach -40 dBFS (a step from silence).

The recording starts when the device opens, not at the game's first frame, so recording time and
trace time are put side by side at the countdown's voices, which start out of silence (--offset
gives the shift instead, for a recording made in step with the game).

With the same play rendered twice more, once with only the music and once with only the effects
and voices (the stems), every voice is measured, however densely voices follow each other: its
loudest momentary window in the effects stem against the same window of the music stem. The stems
also give the loudness of the music and of the effects alone in each scene.
"""

import argparse
import array
import bisect
import json
import math
import os
import re
import subprocess
import sys

FULL_SCALE = 32767
MARGIN_DB = 6.0
TRUE_PEAK_DBTP = -1.0
EDGE_DBFS = -40.0
QUIET_GAP = 0.45  # seconds from any other effect for a voice to have music alone around it
ANCHORS = ("Voice_CountDown3", "Voice_CountDown2", "Voice_CountDown1")


def db(x):
    return 10 * math.log10(x) if x > 0 else -math.inf


def read_pcm(path):
    """(rate, channels, interleaved 16-bit samples) of the recording, through sox (the wave-file
    backend writes the extensible WAV header, which Python's wave module does not read)."""
    info = subprocess.run(["soxi", path], capture_output=True, text=True, check=True).stdout
    if not re.search(r"Precision\s*:\s*16-bit", info):
        sys.exit(f"{path}: the recording must be 16-bit PCM")
    rate = int(re.search(r"Sample Rate\s*:\s*(\d+)", info).group(1))
    channels = int(re.search(r"Channels\s*:\s*(\d+)", info).group(1))
    raw = subprocess.run(["sox", "-V1", path, "-t", "raw", "-e", "signed", "-b", "16", "-"],
                         check=True, capture_output=True).stdout
    data = array.array("h", raw)
    if sys.byteorder == "big":
        data.byteswap()
    return rate, channels, data


def decode_clip(path, rate):
    """A clip decoded to mono 16-bit samples at `rate`, through sox."""
    raw = subprocess.run(["sox", "-V1", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1",
                          "-r", str(rate), "-"], check=True, capture_output=True).stdout
    data = array.array("h", raw)
    if sys.byteorder == "big":
        data.byteswap()
    return data


def ebur128(path):
    """(times, momentary and short-term loudness per 100 ms step, integrated loudness, true peak)
    of a file."""
    out = subprocess.run(
        ["ffmpeg", "-hide_banner", "-nostats", "-v", "verbose", "-i", path, "-af",
         "ebur128=peak=true:framelog=verbose", "-f", "null", "-"],
        capture_output=True, text=True, check=True).stderr
    times, moments, shorts = [], [], []
    for line in out.splitlines():
        m = re.search(r"t:\s*([\d.]+)\s+TARGET:\S+ LUFS\s+M:\s*(\S+)\s+S:\s*(\S+)", line)
        if m:
            times.append(float(m.group(1)))
            moments.append(float(m.group(2)))
            shorts.append(float(m.group(3)))
    summary = out[out.rfind("Summary:"):]
    integrated = float(re.search(r"I:\s*(\S+) LUFS", summary).group(1))
    true_peak = float(re.search(r"Peak:\s*(\S+) dBFS", summary).group(1))
    return times, moments, shorts, integrated, true_peak


def envelope(data, channels, rate, step):
    """Mean-square level of each `step`-second window, over all channels (dBFS)."""
    n = max(1, int(rate * step)) * channels
    out = []
    for i in range(0, len(data) - n + 1, n):
        chunk = data[i:i + n]
        out.append(db(sum(s * s for s in chunk) / (n * FULL_SCALE * FULL_SCALE)))
    return out


def sound_events(trace_path):
    events, scenes = [], []
    with open(trace_path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            e = json.loads(line)
            if e.get("ev") == "sound" and not e.get("dropped"):
                events.append(e)
            elif e.get("ev") == "scene.start":
                scenes.append((e["t"], e["name"]))
    return events, scenes


def find_offset(env, step, events):
    """Recording time minus trace time: the one shift that puts each of the countdown's voices on an
    onset out of silence in the recording (a 10 ms window over -70 dBFS after 50 ms under it),
    within 0.1 s (a frame hitch on a busy machine)."""
    onsets = [i * step for i in range(5, len(env)) if env[i] > -70 and all(v < -70 for v in env[i - 5:i])]
    anchors = [e["t"] for e in events if e["name"] in ANCHORS]
    if len(anchors) < 2 or not onsets:
        sys.exit("the countdown's voices are not in the trace or the recording has no onset")

    def nearest(t):
        i = bisect.bisect_left(onsets, t)
        return min((abs(onsets[j] - t) for j in (i - 1, i) if 0 <= j < len(onsets)), default=math.inf)

    fits = [o - anchors[0] for o in onsets
            if abs(o - anchors[0]) < 10 and all(nearest(t + o - anchors[0]) < 0.1 for t in anchors[1:])]
    if not fits:
        sys.exit("the countdown's voices are not found in the recording (is it the play of this trace?)")
    return min(fits, key=abs)


def clip_edges(content):
    """(clip, first 5 ms peak dBFS, last 5 ms peak dBFS) of every one-shot clip."""
    folder = os.path.join(content, "Audio", "SE")
    rows = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".ogg"):
            continue
        data = decode_clip(os.path.join(folder, name), 44100)
        n = int(0.005 * 44100)
        head = max((abs(s) for s in data[:n]), default=0)
        tail = max((abs(s) for s in data[-n:]), default=0)
        rows.append((name[:-4], 20 * math.log10(max(head, 1) / FULL_SCALE),
                     20 * math.log10(max(tail, 1) / FULL_SCALE)))
    return rows


def follow_drift(env, step, events, offset, content, rate):
    """Recording-minus-trace shift of each voice, followed through the play: a windowed game's clock
    and the device's drift apart by a few tenths of a second over a round. Each voice's own energy
    envelope (from its clip) is slid along the recording within 0.3 s of where the previous voice
    put it, and the best match taken."""
    power = [10 ** (v / 10) if v > -200 else 0.0 for v in env]
    clips, shifts, current = {}, {}, offset
    for e in events:
        if not e["name"].startswith("Voice_"):
            continue
        if e["name"] not in clips:
            data = decode_clip(os.path.join(content, "Audio", "SE", e["name"] + ".ogg"), rate)
            clips[e["name"]] = [10 ** (v / 10) if v > -200 else 0.0 for v in envelope(data, 1, rate, step)]
        shape = clips[e["name"]]
        at = int(round((e["t"] + current) / step))

        def match(k):
            seg = power[max(0, at + k):max(0, at + k) + len(shape)]
            if len(seg) < len(shape):
                return -math.inf
            mean = sum(seg) / len(seg)
            return sum((a - mean) * b for a, b in zip(seg, shape))

        best = max(range(-int(0.3 / step), int(0.3 / step) + 1), key=match)
        current += best * step
        shifts[id(e)] = current
    return shifts


def clip_lengths(content, events):
    lengths = {}
    for e in events:
        key = (e["kind"], e["name"])
        if key not in lengths:
            path = os.path.join(content, "Audio", e["kind"], e["name"] + ".ogg")
            out = subprocess.run(["soxi", "-D", path], capture_output=True, text=True)
            lengths[key] = float(out.stdout) if out.returncode == 0 else 0.0
    return lengths


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("recording")
    ap.add_argument("trace")
    ap.add_argument("content")
    ap.add_argument("--check", action="store_true", help="exit 1 when a figure misses its mark")
    ap.add_argument("--offset", type=float, help="recording time minus trace time, in seconds")
    ap.add_argument("--music-stem", help="the same play with only the music")
    ap.add_argument("--effects-stem", help="the same play with only the effects and voices")
    args = ap.parse_args()
    stems = None
    if args.music_stem and args.effects_stem:
        stems = {"music": ebur128(args.music_stem), "effects": ebur128(args.effects_stem)}

    rate, channels, pcm = read_pcm(args.recording)
    peak = max((abs(s) for s in pcm), default=0)
    clipped = sum(1 for s in pcm if s >= FULL_SCALE or s <= -FULL_SCALE)
    times, moments, shorts, integrated, true_peak = ebur128(args.recording)
    events, scenes = sound_events(args.trace)
    step = 0.01
    env = envelope(pcm, channels, rate, step)
    offset = args.offset if args.offset is not None else find_offset(env, step, events)
    lengths = clip_lengths(args.content, events)

    failures = []
    print(f"recording: {len(pcm) / channels / rate:.1f} s, trace offset {offset:+.3f} s at the countdown")
    print(f"peak {20 * math.log10(max(peak, 1) / FULL_SCALE):.1f} dBFS, {clipped} samples at full scale, "
          f"true peak {true_peak:.1f} dBTP, integrated {integrated:.1f} LUFS")
    if clipped:
        failures.append(f"{clipped} samples at full scale")
    if true_peak > TRUE_PEAK_DBTP:
        failures.append(f"true peak {true_peak:.1f} dBTP is over {TRUE_PEAK_DBTP} dBTP")

    # Loudness by scene: the median of the short-term readings (3 s) while the scene is on, from
    # 3 s after it starts, and of the momentary ones (400 ms).
    bounds = scenes + [(math.inf, None)]
    for (start, name), (end, _) in zip(bounds, bounds[1:]):
        if name == "Common":
            continue
        short = sorted(v for t, v in zip(times, shorts) if start + offset + 3 <= t <= end + offset and v > -70)
        moment = sorted(v for t, v in zip(times, moments) if start + offset + 0.4 <= t <= end + offset and v > -70)
        if moment:
            text = f"short-term median {short[len(short) // 2]:6.1f} LUFS, " if short else ""
            print(f"  {name:<11} {text}momentary median {moment[len(moment) // 2]:6.1f}, loudest {moment[-1]:6.1f} LUFS")
        for stem, (st, _, ss, _, _) in (stems or {}).items():
            alone = sorted(v for t, v in zip(st, ss) if start + offset + 3 <= t <= end + offset and v > -70)
            if alone:
                print(f"  {'':<11} {stem} alone: short-term median {alone[len(alone) // 2]:6.1f} LUFS")

    # Voices over the music.
    effects = [(e["t"], e["t"] + lengths[(e["kind"], e["name"])], e) for e in events if e["kind"] == "SE"]
    music = [(e["t"], e) for e in events if e["kind"] == "BGM"]

    def moment_at(t_end):
        i = bisect.bisect_left(times, t_end)
        return moments[min(i, len(moments) - 1)] if moments else -math.inf

    def music_on(t):
        # Music plays from its start until the next music event or a stop; the round's stop
        # comes with the end of the round, where the trace has a sound.stop for it.
        on = [m for m in music if m[0] <= t]
        return bool(on)

    shifts = {} if stems else follow_drift(env, step, events, offset, args.content, rate)
    margins = []
    for start, end, e in effects:
        if not e["name"].startswith("Voice_") or not music_on(start):
            continue
        if stems:
            # The voice's loudest momentary window against the music stem's same window.
            mt, mm, _, _, _ = stems["music"]
            et, em, _, _, _ = stems["effects"]

            def at(ts, ms, t_end):
                i = bisect.bisect_left(ts, t_end)
                return ms[min(i, len(ms) - 1)]

            ends = [start + offset + 0.3 + k * 0.1 for k in range(max(1, int((end - start) / 0.1)))]
            best = max(ends, key=lambda t: at(et, em, t))
            music_level = at(mt, mm, best)
            if music_level > -70:
                margins.append((at(et, em, best) - music_level, e["name"], e["t"]))
            continue
        others = [(s, x) for s, x, o in effects if o is not e]
        if any(s < end + QUIET_GAP and x > start - QUIET_GAP for s, x in others):
            continue
        # Music alone: the window ending just before the voice starts, and one starting just after it ends.
        here = shifts.get(id(e), offset)
        alone = [m for m in (moment_at(start + here - 0.05), moment_at(end + here + 0.45)) if m > -70]
        if not alone:
            continue
        voiced = max(moment_at(start + here + 0.3 + k * 0.1) for k in range(max(1, int((end - start) / 0.1))))
        music_power = sum(10 ** (m / 10) for m in alone) / len(alone)
        voice_power = 10 ** (voiced / 10) - music_power
        margin = db(voice_power) - db(music_power) if voice_power > 0 else -math.inf
        margins.append((margin, e["name"], e["t"]))
    if margins:
        values = sorted(m for m, _, _ in margins)
        drift = f", the trace drifting {max(shifts.values()) - offset:+.2f} s by the last voice" if shifts else ""
        print(f"voice over music: {len(margins)} voices measured, least {values[0]:.1f} dB, "
              f"median {values[len(values) // 2]:.1f} dB{drift}")
        for margin, name, t in margins:
            if margin < MARGIN_DB:
                failures.append(f"{name} at {t:.2f} s is only {margin:.1f} dB over the music")
    else:
        print("voice over music: no voice with music alone around it")

    for name, head, tail in clip_edges(args.content):
        if head > EDGE_DBFS or tail > EDGE_DBFS:
            failures.append(f"{name} starts at {head:.1f} dBFS or ends at {tail:.1f} dBFS in its outer 5 ms")
    print("clip edges: first and last 5 ms of every effect and voice under "
          f"{EDGE_DBFS:.0f} dBFS" if not any("outer 5 ms" in f for f in failures) else "clip edges: steps")

    for f in failures:
        print("FAIL: " + f)
    if args.check and failures:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
