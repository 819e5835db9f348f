#!/usr/bin/env bash
# Opens the game's window on a virtual display and reads from it what a dock needs to match it to
# its launcher: the window's class must be the desktop entry's StartupWMClass, and the window must
# carry an icon.
#   window_check.sh GAME DESKTOP_FILE
set -u
game=${1:?program}
desktop=${2:?desktop entry}
for tool in xvfb-run xprop xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing"; exit 77; }
done
want=$(sed -n 's/^StartupWMClass=//p' "$desktop" | head -n 1)
[ -n "$want" ] || { echo "FAIL: $desktop has no StartupWMClass"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mirabelto-window.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

cat > "$work/look.sh" <<EOS
#!/usr/bin/env bash
# A class left in the environment would be kept by the game; this checks the game's own.
unset SDL_VIDEO_X11_WMCLASS SDL_VIDEO_WAYLAND_WMCLASS
"$game" --data-dir "$work/data" --seconds 60 2>"$work/err" &
pid=\$!
wid=\$(timeout 30 xdotool search --sync --pid "\$pid" --name Mirabelto | head -n 1)
if [ -n "\$wid" ]; then
  xprop -id "\$wid" WM_CLASS >"$work/class"
  xprop -id "\$wid" _NET_WM_ICON >"$work/icon"
fi
kill "\$pid" 2>/dev/null
wait "\$pid" 2>/dev/null
[ -n "\$wid" ]
EOS

timeout 90 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/look.sh" ||
  { echo "FAIL: no game window appeared"; cat "$work/err"; exit 1; }

failures=0
# WM_CLASS(STRING) = "instance", "class"
class=$(sed -n 's/^WM_CLASS(STRING) = "\([^"]*\)", "\([^"]*\)"$/\2/p' "$work/class")
[ "$class" = "$want" ] || { echo "FAIL: window class '$class' (from: $(cat "$work/class")), desktop entry wants '$want'"; failures=1; }
grep -q 'Icon ([0-9]* x [0-9]*)' "$work/icon" ||
  { echo "FAIL: the window carries no icon: $(head -c 200 "$work/icon")"; failures=1; }
[ "$failures" -eq 0 ] || exit 1
echo "window class $class and icon $(grep -o 'Icon ([0-9]* x [0-9]*)' "$work/icon" | head -n 1)"
