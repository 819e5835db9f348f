#!/usr/bin/env bash
# A window remembers the pictures its first frame drew, and the next start at that size decodes
# them before SDL's video is up: that start shows the same first screen from the same pictures. A
# damaged list is said once, costs nothing else and is written anew.
set -u
game="$1"
command -v xvfb-run >/dev/null || { echo "skipped: xvfb-run missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list="$work/data/first-screen.json"
run() {  # run NAME: a windowed start to just past the first frame on screen
  SDL_RENDER_DRIVER=software timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$game" --frames 20 --seed 3 --data-dir "$work/data" --trace "$work/$1.jsonl" 2>"$work/$1.err" ||
    { echo "FAIL: run $1 exited with $?"; cat "$work/$1.err"; exit 1; }
  grep -q '"ev":"present.first"' "$work/$1.jsonl" || { echo "FAIL: run $1 showed no frame"; exit 1; }
}
pictures() { python3 -c 'import json,sys; print("\n".join(json.load(open(sys.argv[1]))["pictures"]))' "$1"; }

run first
[ -f "$list" ] || { echo "FAIL: no $list after the first run"; exit 1; }
pictures "$list" >"$work/first.list"
grep -q '/Home/Title' "$work/first.list" || { echo "FAIL: Home's title is not on the list:"; cat "$work/first.list"; exit 1; }
[ "$(wc -l <"$work/first.list")" -ge 5 ] || { echo "FAIL: too few pictures:"; cat "$work/first.list"; exit 1; }

run second
pictures "$list" >"$work/second.list"
cmp -s "$work/first.list" "$work/second.list" ||
  { echo "FAIL: the early start drew other pictures:"; diff "$work/first.list" "$work/second.list"; exit 1; }
# The same screens in the same order up to the first frame on screen, and nothing logged.
events() { sed -n '1,/present.first/p' "$1" | grep -o '"ev":"[a-z.]*"\(,"name":"[A-Za-z]*"\)\?' | grep -v '"ev":"log"'; }
diff <(events "$work/first.jsonl") <(events "$work/second.jsonl") >/dev/null ||
  { echo "FAIL: the starts differ:"; diff <(events "$work/first.jsonl") <(events "$work/second.jsonl"); exit 1; }
if grep -q 'first screen' "$work/second.jsonl"; then echo "FAIL: a good list was complained about"; exit 1; fi

echo '{"version":1,"width":1,' >"$list"
run damaged
[ "$(grep -c 'first screen not decoded early' "$work/damaged.jsonl")" -eq 1 ] ||
  { echo "FAIL: the damaged list was not said once:"; grep first "$work/damaged.jsonl"; exit 1; }
pictures "$list" | cmp -s - "$work/first.list" || { echo "FAIL: the damaged list was not written anew"; exit 1; }
echo "first screen: $(wc -l <"$work/first.list") pictures remembered and decoded early"
