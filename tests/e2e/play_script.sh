#!/usr/bin/env bash
# scripts/play without a display plays a headless demo: one whole play, ending on the result board,
# with its saves kept away from the player's. The caller's --frames or --seconds must win over its
# length, in either spelling, and the demo's exit code is the script's.
set -u
root="$1"
game="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
play() {
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$work/data" MIRABELTO_GAME="$game" \
    bash "$root/scripts/play" --screenshot "$work/shot.png" "$@"
}
last_frame() { grep '"ev":"run.end"' "$1" | sed 's/.*"frame":\([0-9]*\).*/\1/'; }

play --trace "$work/t0.jsonl" >"$work/out0" 2>&1 || { echo "the demo failed:"; cat "$work/out0"; exit 1; }
last_scene=$(grep '"ev":"scene.start"' "$work/t0.jsonl" | tail -n 1 | sed 's/.*"name":"\([A-Za-z]*\)".*/\1/')
[ "$last_scene" = Result ] || { echo "the demo ended on $last_scene, not on the result board"; exit 1; }
grep -q '"ev":"run.end","reason":"quit"' "$work/t0.jsonl" || { echo "the demo ran into its time limit"; tail -n 2 "$work/t0.jsonl"; exit 1; }
grep -q '"ev":"judge"' "$work/t0.jsonl" || { echo "the demo played no round"; exit 1; }
[ -s "$work/shot.png" ] || { echo "the demo's screenshot was not written"; exit 1; }
[ -z "$(ls -A "$work/data" 2>/dev/null)" ] || { echo "the demo wrote into the player's data folder:"; ls -R "$work/data"; exit 1; }
rm -f "$work/shot.png"

play --frames 100 --trace "$work/t1.jsonl" >"$work/out1" 2>&1 || { echo "--frames 100 failed:"; cat "$work/out1"; exit 1; }
[ "$(last_frame "$work/t1.jsonl")" = 100 ] || { echo "--frames 100 did not run 100 frames:"; tail -n 2 "$work/t1.jsonl"; exit 1; }

play --seconds=0.5 --trace="$work/t2.jsonl" >"$work/out2" 2>&1 || { echo "--seconds=0.5 failed:"; cat "$work/out2"; exit 1; }
[ "$(last_frame "$work/t2.jsonl")" = 30 ] || { echo "--seconds=0.5 did not run 30 frames:"; tail -n 2 "$work/t2.jsonl"; exit 1; }
[ -s "$work/shot.png" ] || { echo "the caller's --screenshot was not written"; exit 1; }

if play --frames 5 --bogus >"$work/out3" 2>&1; then echo "a bad option did not fail the script"; exit 1; fi
echo "scripts/play takes the caller's length"
