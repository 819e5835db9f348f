#!/usr/bin/env bash
# Synthesises one of the game's sound effects: se.sh NAME OUT.ogg
source "$(dirname "$0")/lib.sh"

name=$1
out=$2

case $name in
  SE_Click01)  # a short round pop: a falling sine blip over a tick of filtered noise
    gen "$WORK/blip.wav" synth 0.07 sine 1400:500 vol 0.8 fade q 0.001 0.07 0.06
    gen "$WORK/tick.wav" synth 0.012 noise vol 0.4 highpass 3000 fade q 0 0.012 0.01
    sx -m -v 1 "$WORK/blip.wav" -v 1 "$WORK/tick.wav" "$WORK/raw.wav"
    target=$LUFS_CLICK min=0.03 max=0.2
    ;;
  SE_Fall01)  # a whoosh that drops in pitch, then a soft thud as something lands
    gen "$WORK/whoosh.wav" synth 0.38 pinknoise synth 0.38 sine amod 3 vol 0.5 \
      sinc 300-2500 fade q 0.12 0.38 0.1
    gen "$WORK/tone.wav" synth 0.38 sine 900:180 vol 0.3 fade q 0.05 0.38 0.08
    gen "$WORK/thud.wav" synth 0.22 sine 110:45 vol 0.9 fade q 0.002 0.22 0.2
    gen "$WORK/thump.wav" synth 0.05 brownnoise vol 0.6 lowpass 400 fade q 0 0.05 0.045
    sx -m -v 1 "$WORK/whoosh.wav" -v 1 "$WORK/tone.wav" "$WORK/fall.wav"
    sx -m -v 1 "$WORK/thud.wav" -v 1 "$WORK/thump.wav" "$WORK/land.wav"
    sx "$WORK/fall.wav" "$WORK/land.wav" "$WORK/raw.wav"
    target=$LUFS_FALL min=0.4 max=1.0
    ;;
  *) echo "se.sh: unknown effect '$name'" >&2; exit 1 ;;
esac

# Loudness to its kind's target, then 2 ms of fade and 5 ms of silence at both ends (the limiter
# looks ahead), so an effect never starts or ends on a step.
normalise_loudness "$WORK/raw.wav" "$WORK/level.wav" "$target"
sx "$WORK/level.wav" "$WORK/se.wav" fade q 0.002 -0 0.01 pad 0.005 0.005
encode_ogg "$WORK/se.wav" "$out"
check_edges "$out"
check_sound "$out" "$min" "$max"
