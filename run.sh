#!/usr/bin/env bash
# Installs what is missing for running, builds Tessaro and starts it in the
# directory this was called from, so files are saved where you are.
# Arguments are passed on to the program (/calcend, /rdsperc=nn).
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)

"$repo/scripts/setup.sh" --run "$repo/build"
exec "$repo/build/tessaro" "$@"
