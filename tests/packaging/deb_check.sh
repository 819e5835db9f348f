#!/bin/sh
# Builds the Debian package from an already-built tree, checks its control fields and contents,
# runs lintian on it when lintian is installed, unpacks it into a temporary root and runs the
# unpacked program headless from there: it must find the content that came with it, and hold no
# folder of the machine that built it.
#   deb_check.sh BUILD_DIR APP_ID SOURCE_DIR HARDENED
# HARDENED is ON for a tree built with Debian's build flags (the release preset, which the package
# is made from): lintian must then report nothing at all. Another tree (debug, ci) packages an
# unoptimised program, so there the hardening tags, which only the flags can mend, are let through.
set -u

build=${1:?build directory}
app_id=${2:?application id}
source=${3:?source directory}
hardened=${4:-OFF}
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
           fonts-ipafont-gothic xdg-utils; do
  echo "$depends" | grep -q "$dep" || fail "Depends lacks $dep: $depends"
done

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/files"
for f in /usr/games/mirabelto \
         /usr/share/man/man6/mirabelto.6.gz \
         /usr/share/bash-completion/completions/mirabelto \
         /usr/share/doc/mirabelto/copyright \
         /usr/share/doc/mirabelto/changelog.gz \
         /usr/share/mirabelto/content/Scenes/Boot.json \
         /usr/share/mirabelto/content/SpriteAtlas/InGame.png \
         /usr/share/mirabelto/content/Icon/App.png \
         "/usr/share/applications/$app_id.desktop" \
         "/usr/share/metainfo/$app_id.metainfo.xml" \
         "/usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
         "/usr/share/icons/hicolor/256x256/apps/$app_id.png"; do
  grep -qx "$f" "$work/files" || fail "the package lacks $f"
done
grep -q '^/usr/share/mirabelto/content/Audio/.*\.ogg$' "$work/files" || fail "the package holds no sounds"
stray=$(grep -v '^/usr/\(games\|share\)/\|^/\(usr/\?\)\?$' "$work/files" | head -n 3)
[ -z "$stray" ] || fail "files outside /usr/games and /usr/share: $stray"

if command -v lintian >/dev/null; then
  suppress=""
  [ "$hardened" = ON ] || suppress="--suppress-tags hardening-no-fortify-functions,hardening-no-bindnow,hardening-no-relro"
  # Errors and warnings fail; the output (pedantic notes included) is shown either way.
  # shellcheck disable=SC2086
  if ! lintian --fail-on error,warning --display-info --pedantic $suppress "$deb" >"$work/lintian.txt" 2>&1; then
    cat "$work/lintian.txt" >&2
    fail "lintian reports errors or warnings on $(basename "$deb")"
  elif [ -s "$work/lintian.txt" ]; then
    echo "lintian notes:"
    cat "$work/lintian.txt"
  fi
else
  echo "lintian not installed: the package is not linted"
fi

root="$work/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x failed" >&2; exit 1; }
# --log, where the build has it, names the content folder the program chose.
program="$root/usr/games/mirabelto"
# What a stale developer tree could be loaded from, and in a hardened build any source path at all
# (the flags map the sources to "." in debug information and __FILE__).
for path in "$source/content" "$build"; do
  strings "$program" | grep -qF "$path" && fail "the program holds the build machine's $path"
done
if [ "$hardened" = ON ] && strings "$program" | grep -qF "$source"; then
  fail "the hardened program holds the source folder: $(strings "$program" | grep -F "$source" | head -n 3)"
fi
"$program" --headless --seconds 2 --log --trace "$work/trace.jsonl" --data-dir "$work/data" \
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

# As on a machine that never had the build tree: the sources and the build folder hidden under
# empty folders (a private mount namespace, so root only), the program started the way the menu
# entry starts it, by its Exec= name on a PATH that holds the package's games folder.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/$app_id.desktop" | head -n 1)
if [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null && unshare -m true 2>/dev/null; then
  unshare -m sh -c '
    mount -t tmpfs none "$1" || exit 90
    case "$2" in "$1"/*) ;; *) mount -t tmpfs none "$2" || exit 90 ;; esac
    PATH="$3:$PATH" exec "$4" --headless --seconds 2 --data-dir "$5" --trace "$6"' \
    sh "$source" "$build" "$root/usr/games" "$exec_name" "$work/data-elsewhere" "$work/trace-elsewhere.jsonl" \
    >/dev/null 2>"$work/err-elsewhere.txt"
  code=$?
  [ "$code" -eq 0 ] || fail "without the build tree, Exec=$exec_name exited with $code: $(cat "$work/err-elsewhere.txt")"
  grep -q '"ev":"scene.start","name":"Home"' "$work/trace-elsewhere.jsonl" 2>/dev/null ||
    fail "without the build tree the program did not reach Home"
else
  echo "not root (or no unshare): the run without the build tree is left out"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb") ok: $(wc -l <"$work/files") entries"
