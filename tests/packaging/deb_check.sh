#!/bin/sh
# Builds the Debian package from an already-built tree, checks its control fields and contents,
# unpacks it into a temporary root and runs the unpacked program headless from there: it must find
# the content that came with it.
#   deb_check.sh BUILD_DIR APP_ID
set -u

build=${1:?build directory}
app_id=${2:?application id}
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool missing (dpkg-dev)"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/mirabelto-deb.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack -G DEB failed" >&2
  exit 1
fi
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log" >&2; echo "FAIL: cpack made no .deb" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "mirabelto" ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = "games" ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
# Computed from the program's libraries, plus the font and the link opener named by hand.
for dep in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libopenal1 libsndfile1 libbox2d libfontconfig1 libogg0 libc6 \
           fonts-mplus xdg-utils; do
  echo "$depends" | grep -q "$dep" || fail "Depends lacks $dep: $depends"
done

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/mirabelto \
         /usr/share/mirabelto/content/Scenes/Boot.json \
         /usr/share/mirabelto/content/SpriteAtlas/InGame.png \
         /usr/share/mirabelto/content/Icon/App.png \
         /usr/share/mirabelto/content/Locale/ja.mo \
         "/usr/share/applications/$app_id.desktop" \
         "/usr/share/metainfo/$app_id.metainfo.xml" \
         "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
         "/usr/share/icons/hicolor/256x256/apps/$app_id.png"; do
  grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
grep -q '^/usr/share/mirabelto/content/Audio/.*\.ogg$' "$work/files" || fail "the package holds no sounds"
stray=$(grep -v '^/usr/\(bin\|share\)/\|^/\(usr/\?\)\?$' "$work/files" | head -n 3)
[ -z "$stray" ] || fail "files outside /usr/bin and /usr/share: $stray"

root="$work/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x failed" >&2; exit 1; }
# --log, where the build has it, names the content folder the program chose.
"$root/usr/bin/mirabelto" --headless --seconds 2 --log --trace "$work/trace.jsonl" --data-dir "$work/data" \
  >"$work/out.txt" 2>"$work/err.txt"
code=$?
[ "$code" -eq 0 ] || { cat "$work/err.txt" >&2; fail "the unpacked program exited with $code"; }
grep -q '"ev":"scene.start","name":"Home"' "$work/trace.jsonl" || fail "the unpacked program did not reach Home"
if grep -q 'content from' "$work/err.txt"; then
  grep 'content from' "$work/err.txt" | grep -q "$root/usr/share/mirabelto/content" ||
    fail "the unpacked program read other content: $(grep 'content from' "$work/err.txt")"
fi
if grep -q 'cannot load\|missing' "$work/err.txt"; then
  fail "the unpacked program misses content: $(grep 'cannot load\|missing' "$work/err.txt" | head -n 3)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") ok: $(wc -l <"$work/files") entries"
