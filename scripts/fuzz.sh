#!/usr/bin/env bash
# Fuzzes the Targa reader for SECONDS seconds (default 30) with libFuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh [SECONDS]
# The corpus is fuzz/corpus/ when it exists, otherwise a temporary
# directory seeded with a few small files.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARO_FUZZ=ON -DTESSARO_SANITIZE=ON -DTESSARO_BENCH=OFF >/dev/null
cmake --build build-fuzz -j 4 --target fuzz_targa_reader >/dev/null

if [ -d fuzz/corpus ]; then
  corpus=fuzz/corpus
else
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
  # Grey and colour headers, top-down and bottom-up, one with an ID field,
  # one that declares far more pixels than it holds.
  printf '\0\0\3\0\0\0\0\0\0\0\0\0\2\0\2\0\10\40\20\40\60\100' >"$corpus/grey"
  printf '\0\0\2\0\0\0\0\0\0\0\0\0\1\0\2\0\30\0\1\2\3\4\5\6' >"$corpus/colour"
  printf '\3\1\3\0\0\2\0\30\0\0\0\0\1\0\1\0\10\40abc\1\2\3\4\5\6\7' >"$corpus/extras"
  printf '\0\0\3\0\0\0\0\0\0\0\0\0\377\377\377\377\10\40\1\2' >"$corpus/huge"
fi

artifacts=build-fuzz/fuzz-artifacts/
mkdir -p "$artifacts"
ASAN_OPTIONS=detect_leaks=1 build-fuzz/fuzz_targa_reader "$corpus" -max_total_time="$seconds" \
  -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts" -print_final_stats=1
