#!/usr/bin/env bash
# tessaro-rds against Netpbm's pamstereogram on the same 572x465 depth map,
# side by side in one run: median wall times over many runs and their ratio.
#   bench/rds_vs_pamstereogram.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-50}
rds="$(cd "$build" && pwd)/tessaro-rds"
command -v pamstereogram >/dev/null || { echo "pamstereogram (Debian package netpbm) is missing" >&2; exit 1; }
[ -x "$rds" ] || { echo "no $rds: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A depth map with a raised disc, a ramp and a step: 8-bit grey, as PGM for
# pamstereogram and as an uncompressed Targa file for tessaro-rds.
/usr/bin/env python3 - <<'PY'
w, h = 572, 465
def grey(x, y):
    if (x - 200) ** 2 + (y - 150) ** 2 < 90 ** 2: return 220
    if y > 320: return x * 255 // (w - 1)
    return 80 if x < 400 else 160
pix = bytes(grey(x, y) for y in range(h) for x in range(w))
open("depth.pgm", "wb").write(b"P5\n%d %d\n255\n" % (w, h) + pix)
hdr = bytes([0, 0, 3] + [0] * 9 + [w & 255, w >> 8, h & 255, h >> 8, 8, 0x20])
open("depth.tga", "wb").write(hdr + pix)
PY

# Both programs write their stereogram to standard output (pamstereogram
# always does); tessaro-rds also to a file, which it replaces safely (a
# temporary file, flushed to disk, renamed over the old one).
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 5 --runs "$runs" --output=null --export-json times.json \
    "$rds depth.tga -" \
    "pamstereogram -blackandwhite depth.pgm" \
    "$rds depth.tga out_bw.tga" \
    "$rds --kind=16 depth.tga out_16.tga" \
    "$rds --kind=super depth.tga out_super.tga" >/dev/null
  python3 - <<'PY'
import json
r = json.load(open("times.json"))["results"]
names = ["tessaro-rds, Black/White, to standard output",
         "pamstereogram -blackandwhite, to standard output",
         "tessaro-rds, Black/White, to a file (307,218 bytes)",
         "tessaro-rds, 16 Color, to a file (921,618 bytes)",
         "tessaro-rds, Super Color, to a file (921,618 bytes)"]
print("depth map 572 x 465, median wall time over %d runs, reading and writing included" % len(r[0]["times"]))
for n, x in zip(names, r):
    print("%-52s %7.2f ms" % (n, x["median"] * 1000))
print("pamstereogram / tessaro-rds, black and white: %.1f times" % (r[1]["median"] / r[0]["median"]))
PY
  exit 0
fi

# Without hyperfine: median of a plain loop (includes a shell's fork).
median_ms() {
  local t=()
  for ((i = 0; i < runs; i++)); do
    local s e
    s=$(date +%s%N)
    "$@" >/dev/null
    e=$(date +%s%N)
    t+=($(((e - s) / 1000)))
  done
  printf '%s\n' "${t[@]}" | sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.2f", m/1000}'
}
rds_bw=$(median_ms "$rds" depth.tga -)
pam_bw=$(median_ms pamstereogram -blackandwhite depth.pgm)
rds_super=$(median_ms "$rds" --kind=super depth.tga out_super.tga)
printf '%-52s %8s ms\n' "tessaro-rds, Black/White, to standard output" "$rds_bw"
printf '%-52s %8s ms\n' "pamstereogram -blackandwhite, to standard output" "$pam_bw"
printf '%-52s %8s ms\n' "tessaro-rds, Super Color, to a file" "$rds_super"
awk -v a="$pam_bw" -v b="$rds_bw" 'BEGIN { printf "pamstereogram / tessaro-rds, black and white: %.1f times\n", a / b }'
