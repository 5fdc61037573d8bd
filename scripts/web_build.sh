#!/usr/bin/env bash
# Installs what the browser build needs (only what is missing) and builds
# the program with Emscripten into build-web/: tessaro.js, tessaro.wasm and
# the page (index.html, style.css, page.js), ready for any static server.
#   scripts/web_build.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten node-acorn nodejs cmake build-essential hershey-fonts-data python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# Debian's Emscripten runs its JavaScript tools with node, which finds
# Debian's acorn only on this path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

build_dir=${1:-build-web}
emcmake cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j 4
