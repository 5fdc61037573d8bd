#!/usr/bin/env bash
# PNG output against Targa output of the same stereogram, side by side in
# one run (hyperfine, whole processes): an A4 page at 300 dpi (3508x2480)
# in colour and in black and white, on all cores and on one. With a
# second build, its PNG output is timed beside this one's too.
#   bench/png_output.sh [BUILD_DIR] [OTHER_BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
other=${2:-}
runs=${3:-20}
rds="$(cd "$build" && pwd)/tessaro-rds"
[ -x "$rds" ] || { echo "no $rds: build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 1; }
old=
[ -n "$other" ] && old="$(cd "$other" && pwd)/tessaro-rds"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A 16-bit grey depth map of A4 proportions: a cone and a ramp.
/usr/bin/env python3 - <<'PY'
import struct, zlib
w, h = 3508, 2480
rows = []
for y in range(h):
    row = bytearray()
    for x in range(w):
        d = ((x - w / 2) ** 2 + (y - h / 2) ** 2) ** 0.5
        v = int(max(0.0, 1 - d / (h / 2)) * 65535) if d < h / 2 else x * 65535 // (w - 1) // 2
        row += struct.pack('>H', v)
    rows.append(b'\0' + bytes(row))
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 16, 0, 0, 0, 0))
png += chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b'')
open('a4.png', 'wb').write(png)
PY

for kind in 16 bw; do
  for jobs in 0 1; do
    j=(); [ "$jobs" = 1 ] && j=(--jobs=1)
    echo "== --kind=$kind ${j[*]:-all cores}"
    cmds=("$rds --dpi=300 --kind=$kind ${j[*]} a4.png out.tga" "$rds --dpi=300 --kind=$kind ${j[*]} a4.png out.png")
    [ -n "$old" ] && cmds+=("$old --dpi=300 --kind=$kind ${j[*]} a4.png old.png")
    hyperfine -N -w 2 -r "$runs" "${cmds[@]}" | grep -E 'Benchmark|Time|faster|±'
  done
done
