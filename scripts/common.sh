# Shared by scripts/play and scripts/test: install what is missing, configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PRESET="${MIRABELTO_PRESET:-debug}"
BUILD_DIR="$ROOT/build/$PRESET"

# Debian packages the build, the content pipeline and the tests need.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libopenal-dev libsndfile1-dev libogg-dev libfontconfig-dev libbox2d-dev nlohmann-json3-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pil librsvg2-bin sox libsox-fmt-all vorbis-tools clang-format
  festival festvox-us-slt-hts festvox-kallpc16k ffmpeg
  fonts-mplus fonts-motoya-l-maruberi gettext desktop-file-utils appstream xdg-utils
  xvfb xauth xdotool x11-utils openbox lintian
)

# Only scripts/web (and so .ci/run) needs these (with node and npm, taken from Debian when the
# machine has none): the compiler to WebAssembly, the browser the tests drive, and the font
# subsetter of the web data.
WEB_PACKAGES=(emscripten chromium python3-fonttools)

# Only scripts/fuzz needs these: clang and its libFuzzer runtime (not installed by play or test).
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

# The packages of the lists given (PACKAGES when none) that are not installed yet.
missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

install_missing() {
  local missing
  [ $# -eq 0 ] && set -- "${PACKAGES[@]}"
  missing=$(missing_packages "$@" | tr '\n' ' ')
  [ -z "${missing// /}" ] && return 0
  echo "Installing missing packages: $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "error: these Debian packages are missing and neither root nor sudo is available:" >&2
      echo "  $missing" >&2
      echo "Install them with: apt-get install $missing" >&2
      exit 1
    fi
  fi
  # The package lists may be missing or stale on a fresh machine.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q || true
  # shellcheck disable=SC2086
  # Wait for another install (a second build, a desktop updater) instead of failing on its lock.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=600 $missing
}

# PACKAGES and WEB_PACKAGES in one install (one look at the package lists), and node with npm from
# Debian when the machine has no node of its own.
install_missing_web() {
  local node=()
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then node=(nodejs npm); fi
  install_missing "${PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${node[@]}"
}

build() {
  cd "$ROOT"
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake --preset "$PRESET" >/dev/null
  fi
  cmake --build "$BUILD_DIR" -j "$(nproc)"
}
