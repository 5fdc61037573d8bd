#!/usr/bin/env bash
# Writes the golden pictures of tests/golden/ anew from the program as it
# is now, after a change that is meant to alter what the screen shows.
# Look at the changed pictures (git diff --stat tests/golden, an image
# viewer) before committing them.
#   scripts/update_goldens.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_dir" -j 4 --target tessaro test_e2e test_screen >/dev/null

export TESSARO_UPDATE_GOLDENS=1
export TESSARO_TEST_TMP="$PWD/$build_dir/test-tmp"
(cd "$build_dir" && ./test_e2e --gtest_filter='*GoldenScreen*' && ./test_screen --gtest_filter='FontSheet.*') |
  grep 'golden written'
git status --short tests/golden
