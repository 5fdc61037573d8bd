#!/usr/bin/env bash
# The free generator's engine alone (bench_free_generator: one 3840x2160
# frame rendered row by row on one thread, in memory) beside Netpbm's
# pamstereogram on the same scene as a 16-bit PGM, with the same eye
# separation and dpi (its defaults: 2.5 inches, 100 dpi, depth 1/3), whole
# process writing PAM to a file. The batch command's end-to-end comparison
# (reading, threads, writing) is bench/rds_vs_pamstereogram.sh.
#   bench/free_vs_pamstereogram.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-9}
bench="$(cd "$build" && pwd)/bench_free_generator"
command -v pamstereogram >/dev/null || { echo "pamstereogram (Debian package netpbm) is missing" >&2; exit 1; }
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The benchmark's scene: a ramp, a dome and a plateau with a sharp edge.
python3 - <<'PY'
import math
w, h = 3840, 2160
out = bytearray()
for y in range(h):
    v = (y + 0.5) / h
    row = bytearray(2 * w)
    for x in range(w):
        u = (x + 0.5) / w
        z = 0.15 * u
        r2 = ((u - 0.35) ** 2 + (v - 0.5) ** 2) / 0.22 ** 2
        if r2 < 1: z = max(z, 0.9 * math.sqrt(1 - r2))
        if 0.65 < u < 0.85 and 0.2 < v < 0.8: z = 0.6
        c = int(z * 65535)
        row[2 * x] = c >> 8
        row[2 * x + 1] = c & 255
    out += row
open("depth.pgm", "wb").write(b"P5\n%d %d\n65535\n" % (w, h) + out)
open("pattern.ppm", "wb").write(b"P6\n128 128\n255\n" + bytes((i * 2654435761 >> 24) & 255 for i in range(128 * 128 * 3)))
PY

median_ms() {  # command...: median wall time of $runs runs in ms
  local t=() s e
  for ((i = 0; i < runs; i++)); do
    s=$(date +%s%N)
    "$@" >/dev/null
    e=$(date +%s%N)
    t+=($(((e - s) / 1000)))
  done
  printf '%s\n' "${t[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

pam_bw=$(median_ms sh -c 'pamstereogram -blackandwhite -randomseed=1 depth.pgm > out.pam')
pam_colour=$(median_ms sh -c 'pamstereogram -color -randomseed=1 depth.pgm > out.pam')
pam_pattern=$(median_ms sh -c 'pamstereogram -patfile=pattern.ppm depth.pgm > out.pam')

"$bench" --benchmark_filter='Frame4K_(BlackWhite|Colour|Picture)' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only --benchmark_format=csv 2>/dev/null >engine.csv
engine() { awk -F, -v n="\"BM_Frame4K_$1_median\"" '$1 == n {printf "%.1f", $3}' engine.csv; }

printf '3840x2160, median of %d runs (ms)\n' "$runs"
printf '%-34s %10s %16s %8s\n' case engine pamstereogram ratio
for row in "BlackWhite:$pam_bw:random dots, black and white" "Colour:$pam_colour:random dots, colour" \
  "Picture:$pam_pattern:tiled picture (128x128)" "PictureOversample4:$pam_pattern:tiled picture, oversample 4"; do
  IFS=: read -r name pam label <<<"$row"
  e=$(engine "$name")
  printf '%-34s %10s %16s %7.1fx\n' "$label" "$e" "$pam" "$(echo "$pam / $e" | bc -l)"
done
