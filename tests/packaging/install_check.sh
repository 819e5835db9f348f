#!/bin/sh
# Installs a build tree into a temporary prefix and checks the layout a desktop needs:
# the program, its content where it looks for it, and a desktop entry, metainfo and icons that
# all name each other correctly.
#   install_check.sh BUILD_DIR APP_ID VERSION [SCREENSHOTS [BINDIR]]
# SCREENSHOTS is ON when the build makes the store screenshots (the default), OFF when it does not;
# BINDIR is the program's folder under the prefix (games by default).
set -u

build=${1:?build directory}
app_id=${2:?application id}
version=${3:?project version}
screenshots=${4:-ON}
bindir=${5:-games}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/mirabelto-install.XXXXXX") || exit 1
trap 'rm -rf "$prefix"' EXIT INT TERM

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1; then
  cat "$prefix/install.log" >&2
  rm -f "$prefix/install.log"
  echo "FAIL: cmake --install $build failed" >&2
  exit 1
fi
rm -f "$prefix/install.log"

share="$prefix/share"
content="$share/mirabelto/content"
desktop="$share/applications/$app_id.desktop"
metainfo="$share/metainfo/$app_id.metainfo.xml"

[ -x "$prefix/$bindir/mirabelto" ] || fail "$bindir/mirabelto missing or not executable"
for f in share/man/man6/mirabelto.6.gz share/bash-completion/completions/mirabelto \
         share/doc/mirabelto/copyright share/doc/mirabelto/changelog.gz; do
  [ -s "$prefix/$f" ] || fail "$f missing"
done
# The release history's newest entry and the manual page are this version.
zcat "$prefix/share/doc/mirabelto/changelog.gz" 2>/dev/null | head -n 1 | grep -q "^mirabelto ($version) " ||
  fail "the changelog's newest entry is not $version: $(zcat "$prefix/share/doc/mirabelto/changelog.gz" | head -n 1)"
zcat "$prefix/share/man/man6/mirabelto.6.gz" 2>/dev/null | grep -q "^\.TH MIRABELTO 6 \"[0-9-]*\" \"Mirabelto $version\"" ||
  fail "the manual page is not of version $version: $(zcat "$prefix/share/man/man6/mirabelto.6.gz" | head -n 1)"
# Compressed without a name or time stamp, so a rebuild gives the same bytes.
for f in share/man/man6/mirabelto.6.gz share/doc/mirabelto/changelog.gz; do
  [ "$(od -An -tu1 -j4 -N4 "$prefix/$f" | tr -d ' ')" = 0000 ] || fail "$f carries a time stamp"
done
[ -f "$desktop" ] || fail "desktop entry missing: share/applications/$app_id.desktop"
[ -f "$metainfo" ] || fail "metainfo missing: share/metainfo/$app_id.metainfo.xml"
[ -s "$content/Sprite/Img/Background/DeviceWall.png" ] || fail "content: Sprite/Img/Background/DeviceWall.png missing"
[ -s "$share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "scalable icon missing"

# Only what the program reads goes to the content folder: no SVG sources, no icon sources.
svgs=$(find "$content" -name '*.svg' 2>/dev/null | head -n 3)
[ -z "$svgs" ] || fail "SVG sources installed as content: $svgs"

# Each hicolor PNG must be the size its folder says (read from the PNG header: width, height at 16..23).
for size in 48 64 128 256 512; do
  png="$share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ ! -s "$png" ]; then
    fail "icon missing: ${size}x${size}/apps/$app_id.png"
    continue
  fi
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ printf "%d %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [ "$dims" = "$size $size" ] || fail "icon ${size}x${size} is $dims"
done

# The desktop entry must start the installed program and name an installed icon.
if [ -f "$desktop" ]; then
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | head -n 1)
  [ -n "$exec_name" ] && [ -x "$prefix/$bindir/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
  icon=$(sed -n 's/^Icon=//p' "$desktop" | head -n 1)
  [ -f "$share/icons/hicolor/256x256/apps/$icon.png" ] || fail "Icon=$icon has no installed icon"
  # The game names its window after the app id; a dock matches the two.
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop" | head -n 1)
  [ "$wm_class" = "$app_id" ] || fail "StartupWMClass=$wm_class is not the app id $app_id"
fi
[ -s "$content/Icon/App.png" ] || fail "content: Icon/App.png (the window icon) missing"

# The metainfo must launch the installed desktop entry and carry the same id.
if [ -f "$metainfo" ]; then
  grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
  launchable=$(sed -n 's/.*<launchable type="desktop-id">\(.*\)<\/launchable>.*/\1/p' "$metainfo")
  [ -f "$share/applications/$launchable" ] || fail "metainfo launchable '$launchable' is not installed"
  # The newest release (listed first) is this version.
  release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
  [ "$release" = "$version" ] || fail "newest metainfo release is '$release', the project is $version"
  # An io.github.<owner>.<Name> id promises its pages on GitHub under that owner and name.
  url() { sed -n "s/.*<url type=\"$1\">\(.*\)<\/url>.*/\1/p" "$metainfo" | head -n 1; }
  case "$app_id" in
    io.github.*.*)
      owner=$(echo "$app_id" | cut -d. -f3)
      name=$(echo "$app_id" | cut -d. -f4)
      [ "$(url vcs-browser)" = "https://github.com/$owner/$name" ] || fail "vcs-browser '$(url vcs-browser)' does not match $app_id"
      [ "$(url bugtracker)" = "https://github.com/$owner/$name/issues" ] || fail "bugtracker '$(url bugtracker)' does not match $app_id"
      [ "$(url homepage)" = "https://$owner.github.io/$name/" ] || fail "homepage '$(url homepage)' does not match $app_id"
      ;;
  esac
  grep -q '<content_attribute id="money-advertising">' "$metainfo" || fail "the content rating does not declare the advertising"

  # Every screenshot is a web address under the site's screenshots/ (software centres fetch them),
  # and names a PNG the build made and installed, to be published there.
  homepage=$(url homepage)
  images=$(sed -n 's/.*<image[^>]*>\(.*\)<\/image>.*/\1/p' "$metainfo")
  [ -n "$images" ] || fail "the metainfo lists no screenshots"
  for image in $images; do
    case "$image" in
      "${homepage}screenshots/"*.png) ;;
      *) fail "screenshot '$image' is not under ${homepage}screenshots/" ;;
    esac
    [ "$screenshots" = ON ] || continue
    png="$share/mirabelto/screenshots/${image##*/}"
    if [ "$(od -An -c -j1 -N3 "$png" 2>/dev/null | tr -d ' ')" != PNG ]; then
      fail "screenshot ${image##*/} was not made and installed as a PNG"
    fi
  done
fi

# The atlas index must point at an image installed beside it.
atlas="$content/SpriteAtlas/InGame.json"
if [ -f "$atlas" ]; then
  image=$(sed -n 's/.*"image": *"\([^"]*\)".*/\1/p' "$atlas" | head -n 1)
  [ -n "$image" ] && [ -s "$content/SpriteAtlas/$image" ] || fail "atlas image '$image' not installed beside InGame.json"
else
  fail "content: SpriteAtlas/InGame.json missing"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures install check(s) failed" >&2
  exit 1
fi
echo "install layout ok"
