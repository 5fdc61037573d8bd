#!/usr/bin/env bash
# Many files in one run against one run per file: 20 depth maps of 1920x1080
# (16-bit PNG) into colour-dot PNG stereograms, with `tessaro-rds -o DIR`
# (files side by side on shares of the threads) and with `xargs -P` of
# single runs (one per core), side by side in one hyperfine run, for
# several rounds: the ratio of the two medians each round, and the least
# and the median ratio over the rounds (the machine may be busy with other
# work; the ratios are what counts, and many short rounds keep the two
# commands of a round close in time). Each round says the load average
# it started at. With a second build, its -o DIR run is timed beside this
# one's too.
#   bench/rds_many_files.sh [BUILD_DIR] [OTHER_BUILD_DIR] [ROUNDS] [RUNS]
set -euo pipefail
build=${1:-build}
other=${2:-}
rounds=${3:-10}
runs=${4:-5}
rds="$(cd "$build" && pwd)/tessaro-rds"
[ -x "$rds" ] || { echo "no $rds: build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing" >&2; exit 1; }
old=
[ -n "$other" ] && old="$(cd "$other" && pwd)/tessaro-rds"
cores=$(nproc)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Twenty maps: a cone that moves across a rippled ramp. Each row of every
# map is a slice of one wide row, so they are made in seconds.
/usr/bin/env python3 - <<'PY'
import math, struct, zlib
w, h, step, n = 1920, 1080, 60, 20
wide = w + step * (n - 1)
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
rows = [[] for _ in range(n)]
for y in range(h):
    # The cone at x 400 + step * (n - 1) of the wide row: map i starts at step * (n - 1 - i).
    line = bytearray()
    for x in range(wide):
        r = math.hypot(x - 400 - step * (n - 1), y - 540)
        v = 65535 * (1 - r / 400) if r < 400 else 12000 * y / h + 3000 * math.sin(x / 41.0)
        line += struct.pack('>H', int(max(0, v)))
    for i in range(n):
        at = 2 * step * (n - 1 - i)
        rows[i].append(b'\0' + bytes(line[at:at + 2 * w]))
for i in range(n):
    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 16, 0, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(b''.join(rows[i]), 6)) + chunk(b'IEND', b'')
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
  # Every other round the other way round, so that a drift of the
  # machine's speed does not always favour the same command.
  order=("${cmds[@]}")
  if [ $((round % 2)) = 0 ]; then
    order=()
    for ((k = ${#cmds[@]} - 1; k >= 0; k--)); do order+=("${cmds[k]}"); done
  fi
  load=$(cut -d' ' -f1 /proc/loadavg)
  hyperfine -N -w 1 -r "$runs" --export-json round.json "${order[@]}" >/dev/null
  read -r dir xargs_ prev < <(/usr/bin/env python3 -c '
import json, statistics, sys
r = {c["command"]: statistics.median(c["times"]) for c in json.load(open("round.json"))["results"]}
print(" ".join("%.4f" % r[c] for c in sys.argv[1:]), "" if len(sys.argv) > 3 else "-")' "${cmds[@]}")
  ratio=$(/usr/bin/env python3 -c "print('%.2f' % ($xargs_ / $dir))")
  ratios+=("$ratio")
  line="round $round (load $load): -o DIR ${dir}s, xargs -P$cores ${xargs_}s: -o DIR ${ratio}x as fast"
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
