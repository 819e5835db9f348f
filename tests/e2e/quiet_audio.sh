#!/usr/bin/env bash
# On a machine without a sound card the windowed game says in one line that it plays silently,
# and the sound libraries under it add nothing of their own. ALSA is made to find no card at all
# (an empty configuration), so the run is the same with or without sound hardware.
set -u
game="$1"
command -v xvfb-run >/dev/null || { echo "skipped: xvfb-run missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/asound.conf"
ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH="$work/asound.conf" \
  timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --seconds 1 --data-dir "$work/data" 2>"$work/err"
code=$?
[ "$code" -eq 0 ] || { echo "FAIL: the game exited with $code"; cat "$work/err"; exit 1; }
silent=$(grep -c 'playing silently' "$work/err")
[ "$silent" -eq 1 ] || { echo "FAIL: 'playing silently' said $silent times:"; cat "$work/err"; exit 1; }
noise=$(grep -i 'alsa\|alsoft\|openal soft\|snd_' "$work/err" | grep -v 'playing silently')
[ -z "$noise" ] || { echo "FAIL: the sound libraries spoke:"; echo "$noise"; exit 1; }
echo "one line: $(grep 'playing silently' "$work/err")"
