#!/usr/bin/env bash
# A model against its own depth map, side by side in one run (hyperfine,
# whole processes): a one-million-triangle binary STL (about 50 MB) to a
# 3840x2160 stereogram, beside the same stereogram from the 16-bit PNG
# depth map that the model renders to (written first with --depth-map).
# The two stereograms are the same bytes. Then the model's load and
# render times apart (TESSARO_RDS_TIMES) and its triangles per second.
#   bench/model_stereogram.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
rds="$(cd "$build" && pwd)/tessaro-rds"
[ -x "$rds" ] || { echo "no $rds: build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A bumpy sphere of 708 x 708 quads: 1,002,528 triangles, 50.1 MB.
/usr/bin/env python3 - <<'PY'
import math, struct
n = 708
pts = []
for j in range(n + 1):
    t = math.pi * j / n
    row = []
    for i in range(n + 1):
        p = 2 * math.pi * i / n
        r = 1 + 0.04 * math.sin(9 * t) * math.cos(11 * p)
        row.append(struct.pack('<3f', r * math.sin(t) * math.cos(p), r * math.sin(t) * math.sin(p), r * math.cos(t)))
    pts.append(row)
out = bytearray(b'\0' * 80 + struct.pack('<I', 2 * n * n))
zero, attr = struct.pack('<3f', 0, 0, 0), b'\0\0'
for j in range(n):
    a, b = pts[j], pts[j + 1]
    for i in range(n):
        out += zero + a[i] + a[i + 1] + b[i + 1] + attr
        out += zero + a[i] + b[i + 1] + b[i] + attr
open('model.stl', 'wb').write(out)
PY
ls -l model.stl | awk '{print "model.stl:", $5, "bytes"}'

opts="--size=3840x2160"
"$rds" $opts --depth-map=depth.png model.stl first.png
"$rds" $opts depth.png second.png
cmp first.png second.png && echo "the same stereogram from the model and from its depth map"

hyperfine -N -w 2 -r "$runs" "$rds $opts model.stl out.png" "$rds $opts depth.png out.png" |
  grep -E 'Benchmark|Time|faster|±'

echo "== the model's own times (three runs)"
for i in 1 2 3; do TESSARO_RDS_TIMES=1 "$rds" $opts model.stl out.png; done 2>&1 |
  awk -v tris=1002528 '{print} / depth / {for (k = 1; k <= NF; ++k) if ($k == "depth") d = $(k + 1);
    printf "  %.1f million triangles a second (the whole depth map)\n", tris / d / 1000}'
