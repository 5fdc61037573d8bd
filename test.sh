#!/usr/bin/env bash
# Installs what is missing, builds Tessaro, checks the format and runs
# clang-tidy over src/, then runs the whole test suite:
# once in the normal build and once with AddressSanitizer and
# UndefinedBehaviorSanitizer, with a short fuzzing run of the Targa reader
# in between.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

scripts/setup.sh build
scripts/check_format.sh
scripts/tidy.sh build
(cd build && ctest --output-on-failure -j "$jobs")
scripts/web_test.sh build

scripts/fuzz.sh 30

scripts/setup.sh build-asan -DTESSARO_SANITIZE=ON -DTESSARO_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
