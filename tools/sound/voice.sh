#!/usr/bin/env bash
# Speaks one of the game's voice lines with Festival's HTS voice and shapes it with sox:
# voice.sh NAME OUT.ogg
# Every line is English, spoken as words. The characters' names are said the way the game spells
# them ("Oh-jee-sahn", "Oh-bah-sahn") through lexicon entries, so the synthesiser never guesses or
# spells. One speaker serves everyone: a man is her voice a few semitones down (sox's pitch shift
# moves the formants with it, which reads as a longer throat), a woman a little up, the announcer
# as she is. The angry lines are quicker, louder and a little driven.
source "$(dirname "$0")/lib.sh"

name=$1
out=$2

# speak SPEED TEXT: Festival at its voice's own rate into raw.wav; SPEED > 1 talks faster.
speak() {
  cat >"$WORK/say.scm" <<SCM
(voice_cmu_us_slt_arctic_hts)
(set! hts_engine_params (cons '("-r" $1) hts_engine_params))
(lex.add.entry '("ojisan" n (((ow) 1) ((jh iy) 0) ((s aa n) 0))))
(lex.add.entry '("obasan" n (((ow) 1) ((b aa) 0) ((s aa n) 0))))
(set! utt (Utterance Text "$2"))
(utt.synth utt)
(utt.save.wave utt "$WORK/raw.wav" 'riff)
SCM
  festival -b "$WORK/say.scm" >/dev/null 2>"$WORK/festival.log" || { cat "$WORK/festival.log" >&2; exit 1; }
  [ -s "$WORK/raw.wav" ] || { echo "voice.sh: Festival said nothing for $name" >&2; exit 1; }
}

shift_semitones=0 drive=()
case $name in
  Voice_CountDown3) speak 1.0 "Three!" ;;
  Voice_CountDown2) speak 1.0 "Two!" ;;
  Voice_CountDown1) speak 1.0 "One!" ;;
  Voice_Start)      speak 1.0 "Start!" ;;
  Voice_Complete)   speak 1.0 "Finish!" ;;
  Voice_Ojisan)     speak 1.1 "Ojisan!"; shift_semitones=-5 ;;
  Voice_Obasan)     speak 1.1 "Obasan!"; shift_semitones=2 ;;
  Voice_AngryOjisan01) speak 1.25 "Hey! Watch it!"; shift_semitones=-6; drive=(overdrive 5 0) ;;
  Voice_AngryObasan01) speak 1.25 "Hey! How rude!"; shift_semitones=3; drive=(overdrive 4 0) ;;
  *) echo "voice.sh: unknown voice '$name'" >&2; exit 1 ;;
esac

# Festival's leading and trailing pauses go before any filter runs, so none of them rings on the
# step where the pause meets the speech. Then to the game's rate, so every later step works at full
# bandwidth.
sx "$WORK/raw.wav" "$WORK/words.wav" silence 1 0.005 -60d reverse silence 1 0.005 -60d reverse
sx "$WORK/words.wav" -r "$RATE" -c 1 -b 16 "$WORK/voiced.wav" rate -v "$RATE"
if [ "$shift_semitones" -lt 0 ]; then
  # Shifting down scales the whole spectrum, the voice's 16 kHz top too (to 12 kHz at -5): the
  # band above that comes back from the unshifted line (its "s", "t" and breath, which carry no
  # pitch), so a man is as bright as everyone else. sox's pitch keeps the length, so the two align.
  top=$(awk -v s="$shift_semitones" 'BEGIN { printf "%d", 16000 * 2 ^ (s / 12) - 500 }')
  sx "$WORK/voiced.wav" "$WORK/shifted.wav" pitch "$((shift_semitones * 100))"
  sx "$WORK/voiced.wav" "$WORK/air.wav" sinc "$top"
  sx -m "$WORK/shifted.wav" "$WORK/air.wav" "$WORK/pitched.wav"
elif [ "$shift_semitones" -gt 0 ]; then
  sx "$WORK/voiced.wav" "$WORK/pitched.wav" pitch "$((shift_semitones * 100))"
else
  cp "$WORK/voiced.wav" "$WORK/pitched.wav"
fi
# The drive is symmetric (no colour): an asymmetric one adds an offset that steps in where the
# line starts.
sx "$WORK/pitched.wav" "$WORK/full.wav" highpass 80 compand 0.005,0.12 -70,-70,-45,-30,-20,-12,0,-6 -3 "${drive[@]}"

# Trim what Festival leaves around the words only where the line has fallen under -60 dBFS, far
# below the quietest consonant, so a soft "s" or "t" at the end is kept whole. After the loudness
# step (whose limiter looks 2 ms ahead), fade 15 ms in and out and pad 5 ms of silence, so no line
# starts or ends on a step.
sx "$WORK/full.wav" "$WORK/trimmed.wav" silence 1 0.005 -60d reverse silence 1 0.005 -60d reverse pad 0 0.005
normalise_loudness "$WORK/trimmed.wav" "$WORK/level.wav" "$LUFS_VOICE"
sx "$WORK/level.wav" "$WORK/voice.wav" fade q 0.015 -0 0.015 pad 0.005 0.005

encode_ogg "$WORK/voice.wav" "$out"
check_edges "$out"
check_sound "$out" 0.15 2.5
