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
logs=build-fuzz/fuzz-logs
mkdir -p "$artifacts" "$logs"
for n in "${names[@]}"; do
  if [ ! -d "fuzz/corpus/$n" ]; then
    echo "fuzz: $n has no seed corpus fuzz/corpus/$n" >&2
    exit 2
  fi
done

# A fuzzer is one process on one core: as many targets at a time as there
# are cores, each with a log of its own, shown when it fails.
fuzz_one() {
  local n=$1 work=build-fuzz/corpus/$1 rc=0
  mkdir -p "$work"
  ASAN_OPTIONS=detect_leaks=1 "build-fuzz/fuzz_$n" "$work" "fuzz/corpus/$n" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artifacts/$n-" -print_final_stats=1 \
    >"$logs/$n.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$n.rc"
}
slots=$(nproc)
for n in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
  echo "fuzz: $n for ${seconds}s"
  rm -f "$logs/$n.rc"
  fuzz_one "$n" &
done
wait
failed=0
for n in "${names[@]}"; do
  rc=$(cat "$logs/$n.rc" 2>/dev/null || echo lost)
  if [ "$rc" != 0 ]; then
    cat "$logs/$n.log" >&2
    echo "fuzz: $n failed ($rc); its input is in $artifacts/" >&2
    failed=1
  else
    echo "fuzz: $n: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$n.log" | grep -o '[0-9]*$') runs, clean"
  fi
done
exit "$failed"
