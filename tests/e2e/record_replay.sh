#!/usr/bin/env bash
# A windowed play on a virtual display is recorded (a click, then Escape on Home, which asks whether
# to quit, and Return, which says yes), then the recording is replayed headless: the two traces must
# agree frame for frame.
set -u
game="$1"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "skipped: xvfb-run or xdotool missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/play.sh" <<EOS
#!/usr/bin/env bash
"$game" --data-dir "$work/data1" --record "$work/rec.jsonl" --trace "$work/t1.jsonl" --seconds 30 2>"$work/err1" &
pid=\$!
for i in \$(seq 200); do
  grep -q '"ev":"scene.start","name":"Home"' "$work/t1.jsonl" 2>/dev/null && break
  sleep 0.1
done
wid=\$(xdotool search --sync --name Mirabelto | head -1)
xdotool windowfocus --sync "\$wid"
xdotool mousemove --window "\$wid" 100 100 click 1
sleep 0.3
xdotool key --window "\$wid" Escape
sleep 0.6
xdotool key --window "\$wid" Return
wait \$pid
EOS

timeout 90 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/play.sh" || { echo "windowed play failed"; cat "$work/err1"; exit 1; }
grep -q '"key":"Escape"' "$work/rec.jsonl" || { echo "the recording has no Escape:"; cat "$work/rec.jsonl"; exit 1; }
grep -q '"down":' "$work/rec.jsonl" || { echo "the recording has no click:"; cat "$work/rec.jsonl"; exit 1; }
tail -n 1 "$work/t1.jsonl" | grep -q '"reason":"quit"' || { echo "Escape and Return did not quit the windowed play"; exit 1; }

"$game" --headless --replay "$work/rec.jsonl" --trace "$work/t2.jsonl" --seconds 30 --data-dir "$work/data2" 2>"$work/err2" ||
  { echo "replay failed"; cat "$work/err2"; exit 1; }
# The window's first present is the display's, not the game's: a headless replay shows nothing.
shown='"ev":"(log|present\.first)"'
if ! diff <(grep -Ev "$shown" "$work/t1.jsonl") <(grep -Ev "$shown" "$work/t2.jsonl"); then
  echo "the replay differs from the recorded play"
  exit 1
fi
echo "recorded and replayed traces agree ($(wc -l < "$work/t2.jsonl") lines)"
