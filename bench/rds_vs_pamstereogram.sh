#!/usr/bin/env bash
# tessaro-rds against Netpbm's pamstereogram, side by side in one run:
# median wall times and their ratios, whole processes.
#  1. the classic 640x480 stereogram from a 572x465 map, both to standard output;
#  2. 3840x2160 from a 16-bit PNG depth map (a 16-bit PGM of the same map for
#     pamstereogram), same dpi, eye separation and depth, both writing the
#     uncompressed picture (Targa, PAM) to standard output: random dots with
#     symmetric linking on all cores and on one, a tiled pattern picture, and
#     that with --oversample=4 (against pamstereogram -patfile); and random
#     dots on a map of large flat areas (the far plane with one near box);
#     and both from the same 16-bit PGM (no PNG to inflate);
#  3. peak memory (/usr/bin/time -v) at 3840x2160 and 7680x4320.
#   bench/rds_vs_pamstereogram.sh [BUILD_DIR] [RUNS] [RUNS_4K]
set -euo pipefail
build=${1:-build}
runs=${2:-50}
runs_4k=${3:-10}
rds="$(cd "$build" && pwd)/tessaro-rds"
command -v pamstereogram >/dev/null || { echo "pamstereogram (Debian package netpbm) is missing" >&2; exit 1; }
[ -x "$rds" ] || { echo "no $rds: build first" >&2; exit 1; }

bench_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The classic-size depth map, as PGM and as Targa.
/usr/bin/env python3 "$bench_dir/classic_depth_map.py"

# 3840x2160 and larger: a 16-bit depth map (a cone, a tilted plane, a
# step and fine ripples, so every bit counts) as PNG for tessaro-rds and
# as PGM for pamstereogram, and a 128x128 pattern picture as PNG and PPM.
big_pictures() {
  /usr/bin/python3 - <<'PY' || { echo "(the 3840x2160 part needs Pillow: python3-pil)"; return 0; }
import math
from PIL import Image
w, h = 3840, 2160
px = []
for y in range(h):
    for x in range(w):
        r = math.hypot(x - 1500, y - 1000)
        if r < 700:
            v = 65535 * (1 - r / 700)
        elif x > 2600:
            v = 30000 + 8000 * math.sin(x / 37.0) * math.sin(y / 53.0)
        else:
            v = 9000 * y / h
        px.append(int(v))
im = Image.new("I;16", (w, h)); im.putdata(px); im.save("depth16.png")
pgm = b"P5\n%d %d\n65535\n" % (w, h) + b"".join(v.to_bytes(2, "big") for v in px)
open("depth16.pgm", "wb").write(pgm)
# Large flat areas: the far plane and one near box right of the centre.
box = [0] * (w * h)
for y in range(700, 1460):
    box[y * w + 2700:y * w + 3300] = [65535] * 600
im = Image.new("I;16", (w, h)); im.putdata(box); im.save("box16.png")
open("box16.pgm", "wb").write(b"P5\n%d %d\n65535\n" % (w, h) + b"".join(v.to_bytes(2, "big") for v in box))
pw = 128
pat = Image.new("RGB", (pw, pw))
pat.putdata([((x * 7 + y * 3) % 256, (x * y) % 256, (255 - x * 2) % 256) for y in range(pw) for x in range(pw)])
pat.save("pattern.png")
open("pattern.ppm", "wb").write(b"P6\n%d %d\n255\n" % (pw, pw) + pat.tobytes())
PY
  local geo="--dpi=96 --eye-sep=2.5 --depth=0.3333" pgeo="-dpi=96 -eyesep=2.5 -depth=0.3333"
  # The machine's speed drifts within a run (a shared virtual machine
  # moves by up to two times in a minute): the commands go in five rounds,
  # the order reversed every other round, and the medians are over all.
  local cmds=(
    "$rds --linking=symmetric $geo depth16.png -"
    "$rds --linking=symmetric --jobs=1 $geo depth16.png -"
    "pamstereogram $pgeo depth16.pgm"
    "$rds --pattern=pattern.png $geo depth16.png -"
    "$rds --pattern=pattern.png --jobs=1 $geo depth16.png -"
    "$rds --pattern=pattern.png --oversample=4 $geo depth16.png -"
    "pamstereogram -patfile=pattern.ppm $pgeo depth16.pgm"
    "$rds --linking=symmetric $geo box16.png -"
    "$rds --linking=symmetric --jobs=1 $geo box16.png -"
    "pamstereogram $pgeo box16.pgm"
    "$rds --linking=symmetric $geo depth16.pgm -"
    "$rds --linking=symmetric $geo box16.pgm -")
  local per_round=$(((runs_4k + 4) / 5)) round order
  for round in 0 1 2 3 4; do
    order=("${cmds[@]}")
    if ((round % 2)); then
      order=()
      for ((i = ${#cmds[@]} - 1; i >= 0; i--)); do order+=("${cmds[i]}"); done
    fi
    hyperfine -N --warmup 1 --runs "$per_round" --output=null --export-json "big$round.json" "${order[@]}" >/dev/null
  done
  python3 - "$(nproc)" "${cmds[@]}" <<'PY'
import json, statistics, sys
cores, cmds = sys.argv[1], sys.argv[2:]
times = {c: [] for c in cmds}
for k in range(5):
    for x in json.load(open("big%d.json" % k))["results"]:
        times[x["command"]] += x["times"]
r = [statistics.median(times[c]) for c in cmds]
rows = [("tessaro-rds, random dots, symmetric, %s cores" % cores, r[0]),
        ("tessaro-rds, random dots, symmetric, --jobs=1", r[1]),
        ("pamstereogram, random dots", r[2]),
        ("tessaro-rds, pattern picture, %s cores" % cores, r[3]),
        ("tessaro-rds, pattern picture, --jobs=1", r[4]),
        ("tessaro-rds, pattern picture, --oversample=4", r[5]),
        ("pamstereogram -patfile", r[6]),
        ("tessaro-rds, flat map and a box, %s cores" % cores, r[7]),
        ("tessaro-rds, flat map and a box, --jobs=1", r[8]),
        ("pamstereogram, flat map and a box", r[9]),
        ("tessaro-rds, random dots, from pamstereogram's PGM", r[10]),
        ("tessaro-rds, flat map and a box, from its PGM", r[11])]
print()
print("3840 x 2160 from a 16-bit depth map, median wall time, to standard output")
for n, t in rows:
    print("%-52s %7.1f ms" % (n, t * 1000))
print("pamstereogram / tessaro-rds, random dots, all cores: %.1f times" % (r[2] / r[0]))
print("pamstereogram / tessaro-rds, random dots, --jobs=1:  %.1f times" % (r[2] / r[1]))
print("pamstereogram -patfile / tessaro-rds pattern, all cores: %.1f times" % (r[6] / r[3]))
print("pamstereogram -patfile / tessaro-rds pattern, --jobs=1:  %.1f times" % (r[6] / r[4]))
print("pamstereogram -patfile / tessaro-rds pattern, --oversample=4: %.1f times" % (r[6] / r[5]))
print("pamstereogram / tessaro-rds, flat map and a box, all cores: %.1f times" % (r[9] / r[7]))
print("pamstereogram / tessaro-rds, flat map and a box, --jobs=1:  %.1f times" % (r[9] / r[8]))
print("the same 16-bit PGM for both, all cores: random dots %.1f times, flat map and a box %.1f times"
      % (r[2] / r[10], r[9] / r[11]))
PY

  # Peak memory: the output streams, so it must not grow with the height.
  echo
  echo "peak memory (maximum resident set size), writing to /dev/null"
  peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ {printf "%8.1f MB", $6 / 1024}'; }
  printf '%-60s %s\n' "tessaro-rds 3840x2160, all cores" "$(peak "$rds" --linking=symmetric $geo depth16.png -)"
  printf '%-60s %s\n' "tessaro-rds 3840x2160, --jobs=1" "$(peak "$rds" --linking=symmetric --jobs=1 $geo depth16.png -)"
  printf '%-60s %s\n' "tessaro-rds 7680x4320 (same map, --size), all cores" \
    "$(peak "$rds" --linking=symmetric --size=7680x4320 $geo depth16.png -)"
  printf '%-60s %s\n' "tessaro-rds 3840x2160 pattern, --oversample=4, all cores" \
    "$(peak "$rds" --pattern=pattern.png --oversample=4 $geo depth16.png -)"
  printf '%-60s %s\n' "pamstereogram 3840x2160" "$(peak pamstereogram $pgeo depth16.pgm)"
}

# Both programs write their stereogram to standard output (pamstereogram
# always does); tessaro-rds also to a file, which it replaces safely (a
# temporary file, flushed to disk, renamed over the old one).
true_bin=$(type -P true)  # a dynamically linked program that only starts and exits
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 5 --runs "$runs" --output=null --export-json times.json \
    "$rds depth.tga -" \
    "pamstereogram -blackandwhite depth.pgm" \
    "$rds depth.tga out_bw.tga" \
    "$rds --kind=16 depth.tga out_16.tga" \
    "$rds --kind=super depth.tga out_super.tga" \
    "$true_bin" >/dev/null
  python3 - <<'PY'
import json
r = json.load(open("times.json"))["results"]
names = ["tessaro-rds, Black/White, to standard output",
         "pamstereogram -blackandwhite, to standard output",
         "tessaro-rds, Black/White, to a file (307,218 bytes)",
         "tessaro-rds, 16 Color, to a file (921,618 bytes)",
         "tessaro-rds, Super Color, to a file (921,618 bytes)",
         "start-up alone: true (a process that does nothing)"]
print("depth map 572 x 465, median wall time over %d runs, reading and writing included" % len(r[0]["times"]))
for n, x in zip(names, r):
    print("%-52s %7.2f ms" % (n, x["median"] * 1000))
print("pamstereogram / tessaro-rds, black and white: %.1f times" % (r[1]["median"] / r[0]["median"]))
print("tessaro-rds, black and white, beyond a bare process: %.2f ms" % ((r[0]["median"] - r[5]["median"]) * 1000))
PY
  big_pictures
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
