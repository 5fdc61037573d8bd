#!/usr/bin/env bash
# Builds the web version into build-web/ and serves it on 127.0.0.1 with
# Python's static server until interrupted (TESSARO_WEB_PORT, default 8080).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web_build.sh build-web
port=${TESSARO_WEB_PORT:-8080}
echo "Tessaro is on http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
