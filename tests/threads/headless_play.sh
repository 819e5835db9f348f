#!/usr/bin/env bash
# The whole program headless under whatever sanitizer it was built with, with the audio, ads and
# analytics threads alive: an autoplay play from Home through two whole rounds (round, end of round
# with its interstitial, result, retry). The thread sanitizer ends a run that saw a race with a
# non-zero status and prints a report; either fails this test.
# Usage: headless_play.sh PROGRAM
set -u
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$program" --headless --autoplay mixed --seed 7 --seconds 100 --data-dir "$dir/data" \
    --trace "$dir/trace.jsonl" >"$dir/out" 2>&1
status=$?
fail() {
    cat "$dir/out"
    echo "headless_play: $1" >&2
    exit 1
}
[ "$status" -eq 0 ] || fail "the program exited with $status"
! grep -q 'ThreadSanitizer\|AddressSanitizer\|runtime error' "$dir/out" || fail "the sanitizer reported"
# The scenes in the order they started: a whole round is InGame, then InGameEnd, then Result.
scenes=$(grep -o '"ev":"scene.start","name":"[A-Za-z]*"' "$dir/trace.jsonl" | sed 's/.*"name":"//; s/"$//' | tr '\n' ' ')
case "$scenes" in
    *"Home InGamePrev InGame InGameEnd Result InGame "*) ;;
    *) fail "no whole round was played; scenes started: $scenes" ;;
esac
grep -q '"ev":"judge"' "$dir/trace.jsonl" || fail "no call was judged in the round"
grep -q '"op":"loaded"' "$dir/trace.jsonl" || fail "no ad load came back from the ads thread"
exit 0
