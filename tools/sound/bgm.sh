#!/usr/bin/env bash
# Synthesises one of the game's music loops from notes: bgm.sh NAME OUT.ogg
# A loop is a lead melody, a bass line, chord pads and drums, one bar per chord, at a tempo whose
# eighth note is a whole number of samples so the parts line up exactly and the loop is seamless.
source "$(dirname "$0")/lib.sh"

name=$1
out=$2

case $name in
  BGM_Title01)  # cheerful and relaxed: plucked lead, bouncy bass, light kit
    BPM=126 LEAD=pluck BASS=triangle PAD=soft KIT=light
    CHORDS="C Am F G C Am F G"
    MELODY="E5:2 G5:1 E5:1 C5:2 D5:1 E5:1  A4:2 C5:1 E5:1 A5:3 G5:1  F5:1 E5:1 D5:1 C5:1 A4:2 C5:2
            D5:2 B4:1 D5:1 G5:2 r:2  E5:2 G5:1 E5:1 C6:2 B5:1 A5:1  A5:2 G5:1 E5:1 C5:2 E5:2
            F5:1 A5:1 G5:1 F5:1 E5:1 D5:1 C5:2  D5:2 E5:1 D5:1 B4:2 G4:2"
    BASSLINE="1:2 8:1 1:1 5:2 8:2"
    DRUMS="KH H SH H KH KH SH H"
    ;;
  BGM_InGame01)  # lively and quick: square lead, octave bass, four-on-the-floor
    BPM=150 LEAD=square BASS=squarebass PAD=soft KIT=full
    CHORDS="D Bm G A D Bm G A"
    MELODY="F#5:1 A5:1 F#5:1 D5:1 E5:1 F#5:1 A5:2  B5:1 A5:1 F#5:1 D5:1 F#5:2 B4:2
            G5:1 F#5:1 E5:1 D5:1 B4:1 D5:1 G5:2  A5:1 G5:1 F#5:1 E5:1 C#5:2 A4:2
            D5:1 F#5:1 A5:1 D6:1 C#6:1 A5:1 F#5:2  D6:1 B5:1 F#5:1 D5:1 B4:2 D5:2
            B5:1 A5:1 G5:1 F#5:1 E5:1 G5:1 B5:2  A5:2 C#6:1 B5:1 A5:2 E5:2"
    BASSLINE="1:1 8:1 1:1 8:1 1:1 8:1 5:1 8:1"
    DRUMS="KH H KSH H KH H KSH KH"
    ;;
  BGM_Result01)  # warm and calm: soft electric-piano lead over long pads, brushed time
    BPM=98 LEAD=epiano BASS=triangle PAD=warm KIT=brush
    CHORDS="F Dm Bb C"
    MELODY="A4:3 C5:1 F5:4  E5:2 D5:2 A4:4  D5:3 C5:1 Bb4:2 D5:2  C5:4 G4:2 E4:2"
    BASSLINE="1:4 5:2 8:2"
    DRUMS="K H H H K H H H"
    ;;
  *) echo "bgm.sh: unknown music '$name'" >&2; exit 1 ;;
esac

STEP=$((RATE * 30 / BPM))  # samples per eighth note
BARS=$(wc -w <<<"$CHORDS")
LOOP=$((STEP * 8 * BARS))

# --- instruments: each renders exactly N samples so parts never drift -------------------------
lead_note() {  # out midi samples
  local out=$1 p; p=$(semis "$2"); local n=$3
  case $LEAD in
    pluck)  gen "$out" synth "${n}s" pluck "$p" vol 0.55 fade q 0.002 "${n}s" 0.04 ;;
    square) gen "$out" synth "${n}s" square "$p" vol 0.16 lowpass 3200 fade q 0.004 "${n}s" 0.03 ;;
    epiano) gen "$out" synth "${n}s" sine "$p" synth "${n}s" sine fmod "$(semis $(($2 + 12)))" vol 0.4 \
              tremolo 5 20 fade q 0.01 "${n}s" "$(awk -v n="$n" -v r="$RATE" 'BEGIN{print 0.8*n/r}')" ;;
  esac
}
bass_note() {
  local out=$1 p; p=$(semis "$2"); local n=$3
  case $BASS in
    triangle)   gen "$out" synth "${n}s" triangle "$p" vol 0.5 fade q 0.005 "${n}s" 0.04 ;;
    squarebass) gen "$out" synth "${n}s" square "$p" vol 0.18 lowpass 900 fade q 0.003 "${n}s" 0.03 ;;
  esac
}
pad_chord() {  # samples midi midi midi out
  local n=$1 out=$5 parts=() m i=0
  for m in "$2" "$3" "$4"; do
    gen "$WORK/padpart$i.wav" synth "${n}s" sine "$(semis "$m")" vol 0.12
    parts+=(-v 1 "$WORK/padpart$i.wav"); i=$((i + 1))
  done
  if [ "$PAD" = warm ]; then
    sx -m "${parts[@]}" "$out" tremolo 3 30 fade q 0.08 "${n}s" 0.15
  else
    sx -m "${parts[@]}" "$out" vol 0.6 fade q 0.05 "${n}s" 0.08
  fi
}
silence() { gen "$1" trim 0 "$2s"; }

# Drum hits, each padded to one eighth; a step plays any mix of them.
hit() {
  local kind=$1 out=$2 len
  case $kind in
    K) len=$((RATE * 14 / 100)); gen "$WORK/hk.wav" synth "${len}s" sine 150:42 vol 0.9 fade q 0.002 "${len}s" 0.1 ;;
    S) len=$((RATE * 12 / 100)); gen "$WORK/hk.wav" synth "${len}s" noise synth "${len}s" sine mix 190 vol 0.35 \
         highpass 500 fade q 0.001 "${len}s" 0.11 ;;
    H) len=$((RATE * 4 / 100)); gen "$WORK/hk.wav" synth "${len}s" noise vol 0.22 highpass 7000 fade q 0.001 "${len}s" 0.035 ;;
  esac
  local lvl=1
  case $KIT in light) lvl=0.7 ;; brush) lvl=0.45 ;; esac
  sx "$WORK/hk.wav" "$out" vol "$lvl" pad 0 "$((STEP - len))s"
}

declare -A made
cached() {  # key maker args... : renders the part once, into $part
  local key=$1; shift
  part="$WORK/c_${key//[^A-Za-z0-9_]/_}.wav"
  if [ -z "${made[$key]:-}" ]; then "$@" "$part"; made[$key]=1; fi
}
mk_lead() { lead_note "$3" "$1" "$2"; }
mk_bass() { bass_note "$3" "$1" "$2"; }
mk_rest() { silence "$2" "$1"; }
mk_step() {  # letters out
  local letters=$1 out=$2 parts=() i
  for ((i = 0; i < ${#letters}; i++)); do
    hit "${letters:i:1}" "$WORK/step$i.wav"; parts+=(-v 1 "$WORK/step$i.wav")
  done
  if [ ${#letters} -eq 1 ]; then cp "$WORK/step0.wav" "$out"; else sx -m "${parts[@]}" "$out"; fi
}

# --- lead ---------------------------------------------------------------------------------------
lead=() steps=0
for tok in $MELODY; do
  note=${tok%%:*} len=${tok##*:}; n=$((len * STEP)); steps=$((steps + len))
  if [ "$note" = r ]; then cached "rest$n" mk_rest "$n"; lead+=("$part")
  else m=$(midi "$note"); cached "lead${m}_$n" mk_lead "$m" "$n"; lead+=("$part"); fi
done
[ "$steps" -eq $((8 * BARS)) ] || { echo "bgm.sh: $name melody has $steps eighths, wants $((8 * BARS))" >&2; exit 1; }
sx "${lead[@]}" "$WORK/lead.wav"

# --- bass and pads, from the chords --------------------------------------------------------------
bass=() pads=()
for chord in $CHORDS; do
  rootname=${chord%m}; minor=0; [ "$rootname" != "$chord" ] && minor=1
  root=$(midi "${rootname}2"); while [ "$root" -lt 40 ]; do root=$((root + 12)); done
  third=$((minor ? 3 : 4))
  for tok in $BASSLINE; do
    deg=${tok%%:*} len=${tok##*:}; n=$((len * STEP))
    case $deg in 1) m=$root ;; 3) m=$((root + third)) ;; 5) m=$((root + 7)) ;; 8) m=$((root + 12)) ;; esac
    cached "bass${m}_$n" mk_bass "$m" "$n"; bass+=("$part")
  done
  p=$((root + 12)); [ "$p" -lt 55 ] && p=$((p + 12))
  cached "pad${chord}" pad_chord $((8 * STEP)) "$p" $((p + third)) $((p + 7)); pads+=("$part")
done
sx "${bass[@]}" "$WORK/bass.wav"
sx "${pads[@]}" "$WORK/pads.wav"

# --- drums ---------------------------------------------------------------------------------------
bar=()
for tok in $DRUMS; do cached "step$tok" mk_step "$tok"; bar+=("$part"); done
sx "${bar[@]}" "$WORK/drumbar.wav"
sx "$WORK/drumbar.wav" "$WORK/drums.wav" repeat $((BARS - 1))

# --- mix: render two passes through the room and keep the second, whose start already holds the
# reverb tail of the first, so the loop point is seamless -------------------------------------------
sx -m -v 1.0 "$WORK/lead.wav" -v 0.9 "$WORK/bass.wav" -v 0.8 "$WORK/pads.wav" -v 0.8 "$WORK/drums.wav" "$WORK/mix.wav"
sx "$WORK/mix.wav" "$WORK/mix.wav" "$WORK/twice.wav"
sx "$WORK/twice.wav" "$WORK/room.wav" reverb 25 50 40 trim "${LOOP}s" "${LOOP}s"
normalise_loudness "$WORK/room.wav" "$WORK/loop.wav" "$LUFS_MUSIC" plain
[ "$(soxi -s "$WORK/loop.wav")" -eq "$LOOP" ] || { echo "bgm.sh: $name loop length is off" >&2; exit 1; }

encode_ogg "$WORK/loop.wav" "$out"
check_sound "$out" 8 16
