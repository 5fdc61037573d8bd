#!/usr/bin/env bash
# Installs the Debian packages Tessaro needs (only those missing), then
# configures and builds into the given build directory.
#   scripts/setup.sh --run BUILD_DIR [cmake arguments...]
#       what building and running the programs needs; builds tessaro,
#       tessaro-rds and what installing them needs
#   scripts/setup.sh BUILD_DIR [cmake arguments...]
#       that and everything the tests, benchmarks and fuzzing need; builds
#       everything
set -euo pipefail
cd "$(dirname "$0")/.."

# Building and running the programs.
run_packages=(
  build-essential
  cmake
  pkg-config
  libsdl2-dev
  libpng-dev
  libisal-dev  # fast streaming inflate for big PNG depth maps in tessaro-rds (optional)
  # Animations in tessaro-rds: depth videos in, videos, GIF and WebP out
  # (optional: without them tessaro-rds is built without video).
  libavformat-dev
  libavcodec-dev
  libavutil-dev
  libswscale-dev
  libgif-dev
  libwebp-dev
  hershey-fonts-data
  libopenexr-dev  # OpenEXR depth passes in tessaro-rds and the program (loaded when needed)
)

# The test command on top of that: append what your tests need here.
test_packages=(
  clang           # libFuzzer and the sanitizer builds
  libgtest-dev
  libbenchmark-dev
  xvfb            # the real window under an X server of its own
  xauth
  xdotool
  openbox         # a light window manager: full screen with one and without
  x11-utils       # xprop: the window manager has started
  imagemagick     # pictures from other programs
  python3-pil
  netpbm
  hyperfine       # bench/*.sh: side-by-side timings
  ffmpeg          # videos made and decoded by another program
  clang-format    # scripts/check_format.sh
  clang-tidy      # scripts/tidy.sh
)

# npm packages the tests need, installed into build-npm/ (tests find them
# with NODE_PATH=build-npm/node_modules): append here.
test_npm_packages=(
)

mode=test
if [ "${1:-}" = "--run" ]; then
  mode=run
  shift
fi
build_dir=${1:-build}
shift || true

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
updated=""
install_missing() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  if [ -z "$updated" ]; then
    $sudo apt-get update -qq
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

install_missing "${run_packages[@]}"
if [ "$mode" = run ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  # The manual pages and the icon too, so that cmake --install finds them.
  cmake --build "$build_dir" -j "$(nproc)" --target tessaro tessaro-rds tessaro_man tessaro_icons tessaro_changelog
  exit 0
fi

install_missing "${test_packages[@]}"
# libFuzzer and the sanitizer runtimes of the installed clang.
install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
if ((${#test_npm_packages[@]})); then
  install_missing npm
  npm install --no-save --no-audit --no-fund --prefix build-npm "${test_npm_packages[@]}" >/dev/null
fi

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_TESTS=ON -DTESSARO_BENCH=ON "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
