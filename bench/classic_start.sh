#!/usr/bin/env bash
# The classic batch run, which is about as short as starting a process,
# against pamstereogram -blackandwhite on the same 572x465 picture, in one
# hyperfine run of many runs each, twice: pinned to the same cores (hyperfine
# itself runs under taskset, so that no extra exec of taskset is timed with
# every run) and unpinned. Each program writes to standard output, to a new
# file and over the file of its last run (tessaro-rds through a temporary,
# flushed to disk first when it replaces a file; pamstereogram through the
# shell, which empties the old file first); `true` is the cost of a bare
# process. The working directory (its file system chooses how a replaced
# file is flushed) is TMPDIR's.
#   bench/classic_start.sh [BUILD_DIR] [RUNS] [CPUS]
set -euo pipefail
build=${1:-build}
runs=${2:-300}
cpus=${3:-0-3}
rds="$(cd "$build" && pwd)/tessaro-rds"
for tool in pamstereogram hyperfine taskset; do
  command -v $tool >/dev/null || { echo "$tool is missing (netpbm, hyperfine, util-linux)" >&2; exit 1; }
done
[ -x "$rds" ] || { echo "no $rds: build first" >&2; exit 1; }
bench_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The classic-size depth map, as PGM and as Targa.
/usr/bin/env python3 "$bench_dir/classic_depth_map.py"

# One hyperfine run of the seven commands; $1 names it, the rest is the
# command hyperfine runs under (nothing, or taskset). A new file's run is
# prepared by removing the last one's (the others' preparation is `true`).
measure() {
  local name=$1
  shift
  "$@" hyperfine -N --warmup 20 --runs "$runs" --output=null --export-json "$name.json" \
    --prepare "rm -f new.tga" --prepare "rm -f new.pam" \
    --prepare true --prepare true --prepare true --prepare true --prepare true \
    -n rds-new "$rds depth.tga new.tga" \
    -n pam-new "sh -c 'pamstereogram -blackandwhite depth.pgm > new.pam'" \
    -n rds-file "$rds depth.tga out.tga" \
    -n pam-file "sh -c 'pamstereogram -blackandwhite depth.pgm > out.pam'" \
    -n rds-stdout "$rds depth.tga -" \
    -n pam-stdout "pamstereogram -blackandwhite depth.pgm" \
    -n true "true" >/dev/null
}
measure pinned taskset -c "$cpus"
measure unpinned
python3 - "$cpus" "$(cut -d' ' -f1-3 /proc/loadavg)" "$(df -T . | awk 'NR == 2 { print $2 }')" <<'PY'
import json, sys
cpus, load, fs_type = sys.argv[1:4]
print("classic 640x480 stereogram of a 572x465 map, load %s, files on %s" % (load, fs_type))
for run, title in [("pinned", "pinned to cores " + cpus), ("unpinned", "unpinned")]:
    r = {x["command"]: x for x in json.load(open(run + ".json"))["results"]}
    med = lambda k: 1000 * r[k]["median"]
    low = lambda k: 1000 * min(r[k]["times"])
    cpu = lambda k: 1000 * (r[k]["user"] + r[k]["system"])
    print("\n%-44s %9s %9s %9s" % (title, "median", "min", "cpu"))
    for k, name in [("rds-new", "tessaro-rds depth.tga new.tga (new file)"),
                    ("pam-new", "sh -c 'pamstereogram ... > new.pam'"),
                    ("rds-file", "tessaro-rds depth.tga out.tga (over one)"),
                    ("pam-file", "sh -c 'pamstereogram ... > out.pam'"),
                    ("rds-stdout", "tessaro-rds depth.tga -"),
                    ("pam-stdout", "pamstereogram -blackandwhite depth.pgm"),
                    ("true", "true (a bare process)")]:
        print("%-44s %6.2f ms %6.2f ms %6.2f ms" % (name, med(k), low(k), cpu(k)))
    print("pamstereogram / tessaro-rds to a new file: %.1fx by median wall time, %.1fx by the fastest runs"
          % (med("pam-new") / med("rds-new"), low("pam-new") / low("rds-new")))
    print("pamstereogram / tessaro-rds over a file: %.1fx by median wall time, %.1fx by the fastest runs, %.1fx by processor time"
          % (med("pam-file") / med("rds-file"), low("pam-file") / low("rds-file"), cpu("pam-file") / cpu("rds-file")))
    print("pamstereogram to standard output / tessaro-rds to a file: %.1fx by median wall time"
          % (med("pam-stdout") / med("rds-file")))
    print("pamstereogram / tessaro-rds to standard output: %.1fx by median wall time, %.1fx by processor time"
          % (med("pam-stdout") / med("rds-stdout"), cpu("pam-stdout") / cpu("rds-stdout")))
    print("tessaro-rds beyond a bare process: %.2f ms to a new file, %.2f ms over a file, %.2f ms to standard output"
          % (med("rds-new") - med("true"), med("rds-file") - med("true"), med("rds-stdout") - med("true")))
PY
