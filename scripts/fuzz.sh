#!/usr/bin/env bash
# Fuzzes every libFuzzer target (fuzz/NAME.cpp, seed corpus fuzz/corpus/NAME/)
# for SECONDS seconds each (default 20), under AddressSanitizer and
# UndefinedBehaviorSanitizer, against the same libraries the programs link.
#   scripts/fuzz.sh [SECONDS] [NAME...]
# New inputs the fuzzer finds go to build-fuzz/corpus/NAME/ (kept between
# runs, never committed); a crash leaves its input in
# build-fuzz/fuzz-artifacts/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/*.cpp; do names+=("$(basename "$f" .cpp)"); done
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARO_FUZZ=ON -DTESSARO_SANITIZE=ON -DTESSARO_BENCH=OFF >/dev/null
targets=()
for n in "${names[@]}"; do targets+=("fuzz_$n"); done
cmake --build build-fuzz -j 4 --target "${targets[@]}" >/dev/null

artifacts=build-fuzz/fuzz-artifacts
mkdir -p "$artifacts"
for n in "${names[@]}"; do
  seeds=fuzz/corpus/$n
  if [ ! -d "$seeds" ]; then
    echo "fuzz: $n has no seed corpus $seeds" >&2
    exit 2
  fi
  work=build-fuzz/corpus/$n
  mkdir -p "$work"
  echo "fuzz: $n for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/fuzz_$n" "$work" "$seeds" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/$n-" -print_final_stats=1
done
