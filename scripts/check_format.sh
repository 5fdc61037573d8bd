#!/usr/bin/env bash
# Checks that every C++ file of the tree is formatted as .clang-format says;
# names the files that are not (fix them with clang-format -i).
#   scripts/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    'src/*' 'tests/*' 'fuzz/*' 'bench/*' | grep -E '\.(h|cpp|inc)$' | while read -r f; do
      [ -f "$f" ] && echo "$f"; done)
else
  mapfile -t files < <(find src tests fuzz bench -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) | sort)
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! clang-format --dry-run -Werror "${files[@]}" 2>"$log"; then
  grep -oE '^[^ :]+\.(h|cpp|inc):[0-9]+:[0-9]+: error' "$log" | cut -d: -f1 | sort -u |
    sed 's/^/not formatted: /' >&2
  echo "run: clang-format -i FILE..." >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
