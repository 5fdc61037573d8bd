#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file of
# src/, with the compile commands of a configured build directory, four
# files at a time. A file found clean is remembered (BUILD_DIR/tidy-cache)
# until it, a header of src/ or the build, .clang-tidy or its compile
# command changes, so a run after a small change takes seconds.
#   scripts/tidy.sh [BUILD_DIR]      (default: build)
# Exits non-zero when a check finds something.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}

if [ ! -f "$build_dir/compile_commands.json" ]; then
  echo "tidy: no $build_dir/compile_commands.json; configure the build first (scripts/setup.sh $build_dir)" >&2
  exit 2
fi

exec python3 - "$build_dir" "${TIDY_JOBS:-4}" <<'PY'
import concurrent.futures, hashlib, json, os, pathlib, re, subprocess, sys

build, jobs = pathlib.Path(sys.argv[1]).resolve(), int(sys.argv[2])
src = pathlib.Path("src").resolve()
cache = build / "tidy-cache"
cache.mkdir(exist_ok=True)

# What every file's result depends on besides itself: the checks, the
# clang-tidy version and every header it may include.
common = hashlib.sha256()
common.update(pathlib.Path(".clang-tidy").read_bytes())
common.update(subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout)
headers = sorted(p for d in (src, build / "generated") if d.exists()
                 for p in d.rglob("*") if p.suffix in (".h", ".inc"))
for h in headers:
    common.update(str(h).encode())
    common.update(h.read_bytes())

entries = {}
for e in json.load(open(build / "compile_commands.json")):
    f = pathlib.Path(e["directory"], e["file"]).resolve()
    if src in f.parents:
        entries[f] = e

def key(f, e):
    k = common.copy()
    k.update(f.read_bytes())
    k.update((e.get("command") or " ".join(e.get("arguments", []))).encode())
    return k.hexdigest()

def check(f):
    stamp = cache / key(f, entries[f])
    if stamp.exists():
        return f, True, ""
    r = subprocess.run(["clang-tidy", "-quiet", "-p", str(build), str(f)], capture_output=True, text=True)
    found = re.search(r"(warning|error):", r.stdout) is not None
    if r.returncode == 0 and not found:
        stamp.touch()
        return f, False, ""
    return f, False, r.stdout + r.stderr

failed, cached = [], 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for f, hit, out in pool.map(check, sorted(entries)):
        cached += hit
        if out:
            failed.append(out)
for out in failed:
    lines = [l for l in out.splitlines()
             if not re.match(r"^(\d+ warnings? (and \d+ errors? )?generated|Suppressed|Use -header-filter|Error while processing)", l)]
    sys.stderr.write("\n".join(lines) + "\n")
if failed:
    sys.stderr.write(f"tidy: findings in {len(failed)} files above (mend them, or NOLINT with the reason)\n")
    sys.exit(1)
print(f"tidy: {len(entries)} files of src/ clean ({cached} unchanged since their last clean run)")
PY
