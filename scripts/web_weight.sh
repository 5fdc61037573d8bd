#!/usr/bin/env bash
# The weight of the page's stereogram maker: everything maker.html loads
# (the page, its scripts and style, the worker, tessaro-rds.js and .wasm),
# gzipped as a server would send it. Fails above 1 MB.
#   scripts/web_weight.sh WEB_BUILD_DIR
set -euo pipefail
dir=${1:?usage: web_weight.sh WEB_BUILD_DIR}
limit=$((1024 * 1024))
files=(maker.html rds_worker.js png_chunk.js tessaro-rds.js tessaro-rds.wasm)
# What the page itself names: its scripts and style sheets.
while read -r f; do
  [ -n "$f" ] && [ -f "$dir/$f" ] && files+=("$f")
done < <(grep -o -E '(src|href)="[^":]+\.(js|css)"' "$dir/maker.html" | sed -E 's/.*="([^"]+)"/\1/' | sort -u)
total=0
for f in "${files[@]}"; do
  [ -f "$dir/$f" ] || { echo "web_weight: $dir/$f is missing" >&2; exit 1; }
  total=$((total + $(gzip -9 -c "$dir/$f" | wc -c)))
done
echo "maker: ${#files[@]} files, $total bytes gzipped (limit $limit)"
if [ "$total" -gt "$limit" ]; then
  echo "web_weight: the maker weighs more than 1 MB gzipped" >&2
  exit 1
fi
