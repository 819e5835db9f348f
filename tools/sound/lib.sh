# Shared by the sound generators: notes, temp folders, encoding and the listen-check.
set -euo pipefail

RATE=44100

# A temp folder removed when the script exits, however it exits.
WORK="$(mktemp -d "${TMPDIR:-/tmp}/mirabelto-sound.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# sox in repeatable mode (noise is the same on every build), quiet, at our rate, mono.
sx() { sox -R -V1 "$@"; }
# Renders an effects chain from nothing into a WAV: gen OUT EFFECTS...
gen() { local out=$1; shift; sx -r "$RATE" -c 1 -n -b 16 "$out" "$@"; }

# Note name (C4, F#5, Bb3) to MIDI number.
midi() {
  local n=$1 letter acc oct base
  letter=${n:0:1}
  acc=""
  oct=${n:1}
  case ${n:1:1} in "#"|b) acc=${n:1:1}; oct=${n:2} ;; esac
  case $letter in C) base=0 ;; D) base=2 ;; E) base=4 ;; F) base=5 ;; G) base=7 ;; A) base=9 ;; B) base=11 ;;
    *) echo "bad note $n" >&2; return 1 ;; esac
  case $acc in "#") base=$((base + 1)) ;; b) base=$((base - 1)) ;; esac
  echo $(((oct + 1) * 12 + base))
}

# sox's synth takes a pitch as %semitones from A4.
semis() { echo "%$(($1 - 69))"; }

# Encodes a WAV to Ogg Vorbis next to OUT and moves it into place, so an interrupted build never
# leaves a half-written sound behind.
encode_ogg() {
  local wav=$1 out=$2
  mkdir -p "$(dirname "$out")"
  sx "$wav" -C 5 -t ogg "$out.part"
  mv -f "$out.part" "$out"
}

# Fails the build when a sound is silent, clipped to nothing or the wrong length, and prints what
# was made: check_sound FILE MIN_SECONDS MAX_SECONDS
check_sound() {
  local file=$1 min=$2 max=$3 dur peak rms
  dur=$(soxi -D "$file")
  peak=$(sox "$file" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
  rms=$(sox "$file" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
  awk -v d="$dur" -v p="$peak" -v r="$rms" -v lo="$min" -v hi="$max" -v f="$(basename "$file")" 'BEGIN {
    if (d < lo || d > hi) { printf "%s: %.2f s is outside %.2f..%.2f s\n", f, d, lo, hi > "/dev/stderr"; exit 1 }
    if (p < 0.05 || r < 0.005) { printf "%s: silent (peak %.3f, rms %.4f)\n", f, p, r > "/dev/stderr"; exit 1 }
    printf "%s: %.2f s, peak %.2f, rms %.3f\n", f, d, p, r }'
}
