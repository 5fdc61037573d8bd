#!/usr/bin/env bash
# Builds the web version and tests it in headless Chromium against the
# native program's script runner (tests/web/run.js starts and stops the
# static server and the browser itself).
#   scripts/web_test.sh [NATIVE_BUILD_DIR] [WEB_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
native_dir=${1:-build}
web_dir=${2:-build-web}

scripts/web_build.sh "$web_dir"
[ -x "$native_dir/tessaro" ] || scripts/setup.sh "$native_dir"

missing=()
for p in chromium; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# puppeteer-core drives the system's Chromium and downloads no browser.
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi

for f in "$web_dir/tessaro.wasm" "$web_dir/tessaro.js" "$web_dir/tessaro-rds.wasm" "$web_dir/tessaro-rds.js"; do
  echo "figure  $(basename "$f"): $(stat -c %s "$f") bytes, $(gzip -9 -c "$f" | wc -c) gzipped"
done
node tests/web/run.js "$native_dir/tessaro" "$web_dir"
