#!/usr/bin/env bash
# Installs what is missing, builds Tessaro and starts it.
# Arguments are passed on to the program (/calcend, /rdsperc=nn).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
exec build/tessaro "$@"
