#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file of
# src/, with the compile commands of a configured build directory.
#   scripts/tidy.sh [BUILD_DIR]      (default: build)
# Exits non-zero when a check finds something.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
jobs=${TIDY_JOBS:-4}

if [ ! -f "$build_dir/compile_commands.json" ]; then
  echo "tidy: no $build_dir/compile_commands.json; configure the build first (scripts/setup.sh $build_dir)" >&2
  exit 2
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
if command -v run-clang-tidy >/dev/null; then
  run-clang-tidy -quiet -j "$jobs" -p "$build_dir" "$PWD/src/" >"$log" 2>&1 || status=$?
else
  # The files of src/ that the build compiles, one clang-tidy each.
  python3 -c 'import json,sys; [print(e["file"]) for e in json.load(open(sys.argv[1])) if "/src/" in e["file"]]' \
    "$build_dir/compile_commands.json" | sort -u |
    xargs -P "$jobs" -n 1 clang-tidy -quiet -p "$build_dir" >"$log" 2>&1 || status=$?
fi
# Only the findings and their context lines, not the progress lines.
if [ "$status" -ne 0 ] || grep -q 'warning:\|error:' "$log"; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -v '^clang-tidy\|^[0-9]* warnings\? generated\|^Suppressed\|^Use -header-filter\|^Running\|^Enabled checks' >&2
  echo "tidy: findings above (mend them, or NOLINT with the reason)" >&2
  exit 1
fi
echo "tidy: $(grep -c '"file"' "$build_dir/compile_commands.json") compile commands, src/ clean"
