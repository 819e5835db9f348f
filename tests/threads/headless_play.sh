#!/usr/bin/env bash
# The whole program headless under whatever sanitizer it was built with: boots through Common to
# Home and runs on a few seconds with the audio, ads and analytics threads alive. The thread
# sanitizer ends a run that saw a race with a non-zero status, which fails this test.
# Usage: headless_play.sh PROGRAM
set -u
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$program" --headless --seconds 4 --data-dir "$dir/data" --trace "$dir/trace.jsonl" >"$dir/out" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    cat "$dir/out"
    echo "headless_play: the program exited with $status" >&2
    exit 1
fi
if ! grep -q '"ev":"scene.start","name":"Home"' "$dir/trace.jsonl"; then
    cat "$dir/out"
    echo "headless_play: Home never started" >&2
    exit 1
fi
