#!/usr/bin/env bash
# The window as a desktop player meets it, on a virtual display with a window manager (openbox):
# F11 and Alt+Enter switch fullscreen (read back from _NET_WM_STATE) and never reach the game as
# keys (Enter on Home would press START); the window cannot be made smaller than its minimum; and
# its size, place and fullscreen come back in the next run from window.json beside the saves, not
# from prefs.json.
#   window_keys.sh GAME
set -u
game=${1:?program}
for tool in xvfb-run xprop xdotool xwininfo openbox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/mirabelto-keys.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

cat > "$work/play.sh" <<EOS
#!/usr/bin/env bash
set -u
openbox >/dev/null 2>&1 &
wm=\$!
trap 'kill \$wm 2>/dev/null' EXIT
sleep 0.5
fail() { echo "FAIL: \$*"; failures=\$((failures + 1)); }
failures=0
state() { xprop -id "\$wid" _NET_WM_STATE; }
fullscreen() { state | grep -q _NET_WM_STATE_FULLSCREEN; }
# Waits until the window manager has the window in the state asked for (yes or no).
wait_fullscreen() {
  for _ in \$(seq 50); do
    if [ "\$1" = yes ] && fullscreen; then return 0; fi
    if [ "\$1" = no ] && ! fullscreen; then return 0; fi
    sleep 0.1
  done
  return 1
}
geometry() { xwininfo -id "\$wid" | awk '/Absolute upper-left X/ {x=\$NF} /Absolute upper-left Y/ {y=\$NF} /Width:/ {w=\$NF} /Height:/ {h=\$NF} END {print x, y, w, h}'; }
# Waits until the window is "W H" big (a loaded machine may take a moment); prints the last size.
wait_size() {
  local size
  for _ in \$(seq 30); do
    read -r _ _ w h <<<"\$(geometry)"
    size="\$w \$h"
    [ "\$size" = "\$1" ] && break
    sleep 0.1
  done
  echo "\$size"
}
# start RUN: the game on a fresh trace, up on Home, its window in \$wid.
start() {
  "$game" --data-dir "$work/data" --trace "$work/t\$1.jsonl" --record "$work/rec\$1.jsonl" --seconds 60 \
    2>"$work/err\$1" &
  pid=\$!
  wid=\$(timeout 30 xdotool search --sync --pid "\$pid" --name Mirabelto | head -n 1)
  for _ in \$(seq 200); do
    grep -q '"ev":"scene.start","name":"Home"' "$work/t\$1.jsonl" 2>/dev/null && break
    sleep 0.1
  done
  xdotool windowfocus --sync "\$wid"
  sleep 0.3
}
# Escape on Home asks whether to quit; Return says yes.
quit() {
  xdotool key --window "\$wid" Escape
  sleep 0.5
  xdotool key --window "\$wid" Return
  wait "\$pid" || fail "the game exited with \$?: \$(cat "$work"/err*)"
}

# Run 1: a fresh player.
start 1
xprop -id "\$wid" WM_NORMAL_HINTS | grep -q 'minimum size: 320 by 568' ||
  fail "no minimum size of 320 x 568: \$(xprop -id "\$wid" WM_NORMAL_HINTS)"
xdotool windowsize "\$wid" 100 100
sleep 0.5
read -r _ _ w h <<<"\$(geometry)"
[ "\$w" -ge 320 ] && [ "\$h" -ge 568 ] || fail "the window shrank to \$w x \$h"
xdotool windowsize "\$wid" 400 700
wait_size "400 700" >/dev/null
sleep 0.3
for keys in F11 alt+Return alt+KP_Enter; do
  xdotool key --window "\$wid" "\$keys"
  wait_fullscreen yes || fail "\$keys did not make the window fullscreen: \$(state)"
  size=\$(wait_size "1280 1024")
  [ "\$size" = "1280 1024" ] || fail "fullscreen by \$keys is \$size, not the screen"
  xdotool key --window "\$wid" "\$keys"
  wait_fullscreen no || fail "a second \$keys did not leave fullscreen: \$(state)"
  size=\$(wait_size "400 700")
  [ "\$size" = "400 700" ] || fail "leaving fullscreen by \$keys gave \$size, not the 400 x 700 from before"
done
xdotool key --window "\$wid" F11
wait_fullscreen yes || fail "F11 did not make the window fullscreen"
quit

# Run 2: it starts fullscreen, as it was left, and leaving fullscreen restores the window.
start 2
wait_fullscreen yes || fail "the second run did not start fullscreen: \$(state)"
xdotool key --window "\$wid" F11
wait_fullscreen no || fail "F11 did not leave fullscreen in the second run"
size=\$(wait_size "400 700")
[ "\$size" = "400 700" ] || fail "the second run's window is \$size, not 400 x 700"
xdotool windowsize "\$wid" 360 640
xdotool windowmove "\$wid" 150 60
sleep 0.5
before=\$(geometry)
quit

# Run 3: the same size and place again, to the pixel (no creeping by the title bar).
start 3
sleep 0.3
after=\$(geometry)
[ "\$after" = "\$before" ] || fail "the window came back at \$after, it was left at \$before"
fullscreen && fail "the third run started fullscreen"
quit

# Run 4: a place left on a monitor that is gone is not restored off screen; the size still is.
printf '{"version":1,"x":5000,"y":4000,"width":360,"height":640,"fullscreen":false}\n' >"$work/data/window.json"
start 4
read -r x y w h <<<"\$(geometry)"
[ "\$x" -ge 0 ] && [ "\$y" -ge 0 ] && [ \$((x + w)) -le 1280 ] && [ \$((y + h)) -le 1024 ] ||
  fail "a place off every display was restored: \$x \$y \$w \$h"
[ "\$w \$h" = "360 640" ] || fail "the remembered size was not kept with the place dropped: \$w x \$h"
quit

# Run 5: a damaged file is one line in the log and the default window.
printf '{"x":' >"$work/data/window.json"
start 5
quit
[ "\$(grep -c 'window place not restored' "$work/err5")" = 1 ] || fail "a damaged window.json said: \$(cat "$work/err5")"
exit "\$failures"
EOS

timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/play.sh" >"$work/out" 2>&1
code=$?
cat "$work/out"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ "$code" -eq 0 ] || fail "the windowed runs failed ($code)"
for run in 1 2 3 4 5; do
  # Enter on Home presses START: the pre-game screen must never have come. The recording up to the
  # quit (Escape, then Return to say yes) holds no Enter and no F11.
  grep -q '"ev":"scene.start","name":"InGamePrev"' "$work/t$run.jsonl" && fail "run $run: a fullscreen key reached the game as Enter"
  tail -n 1 "$work/t$run.jsonl" | grep -q '"reason":"quit"' || fail "run $run did not end by the quit"
  sed '/"key":"Escape"/,$d' "$work/rec$run.jsonl" | grep -q '"key":"\(Return\|Keypad Enter\|F11\)"' &&
    fail "run $run recorded a fullscreen key: $(grep '"key"' "$work/rec$run.jsonl")"
done
# Run 5 ended with the default window, written over the damaged file.
grep -q '"fullscreen":false' "$work/data/window.json" || fail "window.json: $(cat "$work/data/window.json")"
grep -qi 'window\|fullscreen' "$work/data/prefs.json" 2>/dev/null && fail "prefs.json holds the window: $(cat "$work/data/prefs.json")"
[ "$failures" -eq 0 ] || exit 1
echo "fullscreen keys, minimum size and the remembered window hold: $(cat "$work/data/window.json")"
