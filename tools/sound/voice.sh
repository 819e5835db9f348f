#!/usr/bin/env bash
# Speaks one of the game's voice lines with espeak-ng and shapes it with sox: voice.sh NAME OUT.ogg
# Men speak low, women high; the angry lines are fast, loud and a little driven.
source "$(dirname "$0")/lib.sh"

name=$1
out=$2

# speak VOICE PITCH(0-99) WORDS_PER_MINUTE TEXT
speak() { espeak-ng -v "$1" -p "$2" -s "$3" -a 180 -w "$WORK/raw.wav" "$4"; }

shape=(highpass 90 compand 0.005,0.15 -70,-70,-40,-24,-20,-10,0,-4 -2)
case $name in
  Voice_CountDown3) speak en-us+m3 38 150 "three" ;;
  Voice_CountDown2) speak en-us+m3 38 150 "two" ;;
  Voice_CountDown1) speak en-us+m3 38 150 "one" ;;
  Voice_Start)      speak en-us+m3 42 165 "start!" ;;
  Voice_Complete)   speak en-us+m3 42 160 "finish!" ;;
  Voice_Ojisan)     speak ja+m3 30 160 "おじさん！" ;;
  Voice_Obasan)     speak ja+f3 78 165 "おばさん！" ;;
  Voice_AngryOjisan01)
    speak en-us+m7 18 210 "hey! grr!"
    shape+=(overdrive 6 10 pitch -150)
    ;;
  Voice_AngryObasan01)
    speak en-us+f4 85 220 "hey! mou!"
    shape+=(overdrive 4 10)
    ;;
  *) echo "voice.sh: unknown voice '$name'" >&2; exit 1 ;;
esac

# Trim the silence espeak leaves around the words so a line sounds the moment it is played.
sx "$WORK/raw.wav" -r "$RATE" -c 1 "$WORK/voice.wav" "${shape[@]}" \
  silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse \
  pad 0.01 0.03 norm -1 rate "$RATE"

encode_ogg "$WORK/voice.wav" "$out"
check_sound "$out" 0.15 2.5
