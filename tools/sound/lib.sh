# Shared by the sound generators: notes, temp folders, encoding and the listen-check.
set -euo pipefail

RATE=44100

# Loudness of each kind of clip (LUFS, integrated). Both volumes default to the same level, so
# these set the mix: the voice that answers a press stands about 9 dB over the music, an effect
# sits between them, and one fall is quiet because the pile plays a few of them at once.
LUFS_MUSIC=-23
LUFS_VOICE=-14
LUFS_CLICK=-18
LUFS_FALL=-28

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

# Integrated loudness (LUFS, EBU R128 / BS.1770) and true peak (dBTP) of a WAV, by ffmpeg's ebur128
# meter: loudness FILE prints "I TP". Clips shorter than the meter's 400 ms block are measured padded
# with silence, so a click reads as the loudness of the 400 ms around it.
loudness() {
  local file=$1 padded="$WORK/meter.wav"
  sx "$file" "$padded" pad 0 0.5
  ffmpeg -hide_banner -nostats -i "$padded" -af ebur128=peak=true -f null - 2>&1 | awk '
    /Integrated loudness/ { section = "I" } /True peak/ { section = "TP" }
    section == "I" && $1 == "I:" { i = $2 } section == "TP" && $1 == "Peak:" { tp = $2 }
    END { if (i == "" || tp == "") exit 1; print i, tp }'
}

# Brings a clip to a loudness target, the same for every sound of a kind, so the mix is set by the
# targets and not by how loud each synth happened to come out: normalise_loudness IN OUT LUFS.
# Peaks the gain would push over -2 dBFS go through a look-ahead limiter (ffmpeg's alimiter), and
# further readings trim what the limiting took; the true peak stays under -1.5 dBTP (speech has
# peaks well over its loudness, so the loud call-outs are limited by a few dB).
# A music loop takes a plain gain instead (normalise_loudness IN OUT LUFS plain): the limiter's
# look-ahead would shift the loop against its seam, and music that quiet has no peak to limit.
normalise_loudness() {
  local in=$1 out=$2 target=$3 mode=${4:-limit} measured gain pass
  if [ "$mode" = plain ]; then
    measured=$(loudness "$in") || { echo "normalise_loudness: no meter reading for $in" >&2; return 1; }
    sx "$in" "$out" gain "$(awk -v m="$measured" -v t="$target" 'BEGIN { split(m, v, " "); printf "%.2f", t - v[1] }')"
    measured=$(loudness "$out")
    awk -v m="$measured" -v f="$(basename "$in")" 'BEGIN { split(m, v, " ")
      if (v[2] > -1.5) { printf "%s: true peak %.1f dBTP at its loudness target\n", f, v[2] > "/dev/stderr"; exit 1 } }'
    return
  fi
  cp "$in" "$WORK/norm0.wav"
  for pass in 1 2 3; do
    measured=$(loudness "$WORK/norm0.wav") || { echo "normalise_loudness: no meter reading for $in" >&2; return 1; }
    gain=$(awk -v m="$measured" -v t="$target" 'BEGIN { split(m, v, " "); printf "%.2f", t - v[1] }')
    ffmpeg -hide_banner -nostats -loglevel error -y -i "$WORK/norm0.wav" \
      -af "volume=${gain}dB,alimiter=limit=0.79:attack=2:release=40:level=0" \
      -ar "$RATE" -c:a pcm_s16le "$WORK/norm1.wav"
    mv -f "$WORK/norm1.wav" "$WORK/norm0.wav"
  done
  mv -f "$WORK/norm0.wav" "$out"
  measured=$(loudness "$out")
  awk -v m="$measured" -v t="$target" -v f="$(basename "$in")" 'BEGIN { split(m, v, " ")
    if (v[1] < t - 1 || v[1] > t + 1 || v[2] > -1.5) {
      printf "%s: %.1f LUFS, %.1f dBTP after normalising to %s LUFS\n", f, v[1], v[2], t > "/dev/stderr"; exit 1 } }'
}

# Encodes a WAV to Ogg Vorbis next to OUT and moves it into place, so an interrupted build never
# leaves a half-written sound behind.
encode_ogg() {
  local wav=$1 out=$2
  mkdir -p "$(dirname "$out")"
  sx "$wav" -C 5 -t ogg "$out.part"
  mv -f "$out.part" "$out"
}

# Fails the build when a one-shot starts or ends on a step: its first and last 5 ms must stay under
# -40 dBFS, so it fades in from silence and out into it.
check_edges() {
  local file=$1 len head tail
  len=$(soxi -D "$file")
  head=$(sox "$file" -n trim 0 0.005 stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
  tail=$(sox "$file" -n trim "$(awk -v l="$len" 'BEGIN {print l - 0.005}')" stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
  awk -v h="$head" -v t="$tail" -v f="$(basename "$file")" 'BEGIN {
    if (h > 0.01 || t > 0.01) { printf "%s: starts or ends on a step (first 5 ms peak %.3f, last %.3f)\n", f, h, t > "/dev/stderr"; exit 1 } }'
}

# Fails the build when a sound is silent, clipped to nothing or the wrong length, and prints what
# was made: check_sound FILE MIN_SECONDS MAX_SECONDS
check_sound() {
  local file=$1 min=$2 max=$3 dur peak rms meter
  meter=$(loudness "$file")
  dur=$(soxi -D "$file")
  peak=$(sox "$file" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
  rms=$(sox "$file" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
  awk -v d="$dur" -v p="$peak" -v r="$rms" -v m="$meter" -v lo="$min" -v hi="$max" -v f="$(basename "$file")" 'BEGIN {
    if (d < lo || d > hi) { printf "%s: %.2f s is outside %.2f..%.2f s\n", f, d, lo, hi > "/dev/stderr"; exit 1 }
    if (p < 0.05 || r < 0.005) { printf "%s: silent (peak %.3f, rms %.4f)\n", f, p, r > "/dev/stderr"; exit 1 }
    split(m, v, " ")
    printf "%s: %.2f s, peak %.2f, rms %.3f, %.1f LUFS, true peak %.1f dBTP\n", f, d, p, r, v[1], v[2] }'
}
