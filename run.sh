#!/usr/bin/env bash
# Installs what is missing for running, builds Tessaro and starts it in the
# directory this was called from, so files are saved where you are.
# Arguments are passed on to the program (/calcend, /rdsperc=nn).
# ./run.sh --web builds the web version and serves it on 127.0.0.1:8080.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)

[ "${1:-}" = "--web" ] && exec "$repo/scripts/web_serve.sh"
"$repo/scripts/setup.sh" --run "$repo/build"
exec "$repo/build/tessaro" "$@"
