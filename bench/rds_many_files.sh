#!/usr/bin/env bash
# Many files in one run against one run per file: 20 depth maps of 1920x1080
# (16-bit PNG) into colour-dot PNG stereograms, with `tessaro-rds -o DIR`
# (files side by side on shares of the threads) and with `xargs -P` of
# single runs (one per core), side by side in one hyperfine run, for
# several rounds: the ratio of the two medians each round, and the least
# and the median ratio over the rounds (the machine may be busy with other
# work; the ratios are what counts). With a second build, its -o DIR run
# is timed beside this one's too.
#   bench/rds_many_files.sh [BUILD_DIR] [OTHER_BUILD_DIR] [ROUNDS] [RUNS]
set -euo pipefail
build=${1:-build}
other=${2:-}
rounds=${3:-5}
runs=${4:-10}
rds="$(cd "$build" && pwd)/tessaro-rds"
[ -x "$rds" ] || { echo "no $rds: build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 1; }
old=
[ -n "$other" ] && old="$(cd "$other" && pwd)/tessaro-rds"
cores=$(nproc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Twenty maps: a cone that moves across a rippled ramp.
/usr/bin/env python3 - <<'PY'
import math, struct, zlib
w, h = 1920, 1080
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
for i in range(20):
    cx = 400 + 60 * i
    rows = []
    for y in range(h):
        row = bytearray(b'\0')
        for x in range(w):
            r = math.hypot(x - cx, y - 540)
            v = 65535 * (1 - r / 400) if r < 400 else 12000 * y / h + 3000 * math.sin(x / 41.0 + i)
            row += struct.pack('>H', int(max(0, v)))
        rows.append(bytes(row))
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 16, 0, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(b''.join(rows), 6)) + chunk(b'IEND', b'')
    open('d%02d.png' % i, 'wb').write(png)
PY
mkdir -p one each old
maps=(d*.png)

cmds=("$rds --pattern=colour -o one ${maps[*]}"
      "sh -c 'ls d*.png | xargs -P$cores -I{} $rds --pattern=colour {} each/{}'")
[ -n "$old" ] && cmds+=("$old --pattern=colour -o old ${maps[*]}")
ratios=()
old_ratios=()
for round in $(seq "$rounds"); do
  hyperfine -N -w 2 -r "$runs" --export-json round.json "${cmds[@]}" >/dev/null
  read -r dir xargs_ prev < <(/usr/bin/env python3 -c '
import json, statistics
r = json.load(open("round.json"))["results"]
print(" ".join("%.4f" % statistics.median(c["times"]) for c in r), "" if len(r) > 2 else "-")')
  ratio=$(/usr/bin/env python3 -c "print('%.2f' % ($xargs_ / $dir))")
  ratios+=("$ratio")
  line="round $round: -o DIR ${dir}s, xargs -P$cores ${xargs_}s: -o DIR ${ratio}x as fast"
  if [ -n "$old" ]; then
    o=$(/usr/bin/env python3 -c "print('%.2f' % ($prev / $dir))")
    old_ratios+=("$o")
    line+="; the other build's -o DIR ${prev}s (this one ${o}x as fast)"
  fi
  echo "$line"
done
summary() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END{printf "least %s, median %s\n", a[1], a[int((NR+1)/2)]}'; }
echo "-o DIR against xargs over $rounds rounds: $(summary "${ratios[@]}")"
[ -n "$old" ] && echo "this build against the other over $rounds rounds: $(summary "${old_ratios[@]}")"
cmp one/d07.png each/d07.png >/dev/null && echo "(both write the same bytes)"
