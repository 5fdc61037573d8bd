#!/usr/bin/env bash
# Installs what is missing, builds Tessaro and runs the whole test suite
# (with the include-layer, format and clang-tidy checks):
# once in the normal build and once with AddressSanitizer and
# UndefinedBehaviorSanitizer, with a short run of every fuzz target
# (scripts/fuzz.sh) in between.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

scripts/setup.sh build
(cd build && ctest --output-on-failure -j "$jobs")
scripts/web_test.sh build

scripts/fuzz.sh 20

scripts/setup.sh build-asan -DTESSARO_SANITIZE=ON -DTESSARO_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
