#!/usr/bin/env bash
# Listens to a short whole play as a player hears it: the windowed game on a virtual display plays
# through OpenAL Soft's wave-file backend (no sound card), and tools/sound/measure_play.py checks
# the recording against the play's trace: no sample at full scale, true peak at most -1 dBTP, every
# voice 6 dB over the music around it, no clip starting or ending on a step.
# listen_play.sh GAME CONTENT_DIR REPLAY MEASURE_SCRIPT
# MIRABELTO_LISTEN_DIR=dir keeps the recording (play.wav) and the trace (trace.jsonl) there.
set -u
game="$1" content="$2" replay="$3" measure="$4"
command -v xvfb-run >/dev/null || { echo "skipped: xvfb-run missing"; exit 77; }
command -v ffmpeg >/dev/null && command -v sox >/dev/null || { echo "skipped: ffmpeg or sox missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/alsoft.conf" <<CONF
[general]
drivers = wave
frequency = 44100
channels = stereo
sample-type = int16
[wave]
file = $work/play.wav
CONF
# A small window: what is drawn does not matter here, and it keeps the play cheap. A fixed seed
# makes the line, and so which calls are right and which voices answer, the same every run.
ALSOFT_CONF="$work/alsoft.conf" timeout 120 xvfb-run -a -s "-screen 0 640x480x24" \
  "$game" --replay "$replay" --seed 23 --ads nofill --until-scene Result+0.5 --size 180x320 \
  --data-dir "$work/data" --trace "$work/trace.jsonl" 2>"$work/err"
code=$?
[ "$code" -eq 0 ] || { echo "FAIL: the game exited with $code"; cat "$work/err"; exit 1; }
grep -q 'playing silently' "$work/err" && { echo "skipped: OpenAL opened no wave-file device"; cat "$work/err"; exit 77; }
[ -s "$work/play.wav" ] || { echo "FAIL: no recording was written"; cat "$work/err"; exit 1; }
grep -q '"scene.start","name":"Result"' "$work/trace.jsonl" || { echo "FAIL: the play did not reach the result"; exit 1; }
if [ -n "${MIRABELTO_LISTEN_DIR:-}" ]; then
  mkdir -p "$MIRABELTO_LISTEN_DIR" && cp "$work/play.wav" "$work/trace.jsonl" "$MIRABELTO_LISTEN_DIR/"
fi
python3 "$measure" "$work/play.wav" "$work/trace.jsonl" "$content" --check
