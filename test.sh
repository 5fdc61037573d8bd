#!/usr/bin/env bash
# Installs what is missing, builds Tessaro and runs the whole test suite
# (with the include-layer, format and clang-tidy checks):
# once in the normal build and once with AddressSanitizer and
# UndefinedBehaviorSanitizer, with a short run of every fuzz target
# (scripts/fuzz.sh) in between; then the concurrency tests alone under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

scripts/setup.sh build
(cd build && ctest --output-on-failure -j "$jobs")
scripts/web_test.sh build

scripts/fuzz.sh 20

# Every CMake build type must build; Release (-O3) warns most differently
# from the build above, so the programs are built that way too.
scripts/setup.sh --run build-release -DCMAKE_BUILD_TYPE=Release

scripts/setup.sh build-asan -DTESSARO_SANITIZE=ON -DTESSARO_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")

# Only the tests of the threaded pipeline, and only what they need.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARO_TSAN=ON -DTESSARO_TESTS=OFF \
  -DTESSARO_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target test_concurrency
(cd build-tsan && ctest --output-on-failure -j "$jobs")
