#!/usr/bin/env bash
# How quickly the window answers a click: under a virtual X server, a click
# as a person makes it (press, 80 ms, release) on a colour cell, a tool
# icon, ROUND/LINEAR, a swatch and then a pixel to pick, and a burst of ten
# quick clicks on the colour bar. The time runs from the X button event
# (the release; for ROUND/LINEAR, which switches on the press, the press)
# to the last change of the screen rectangle that shows the answer, read
# back from the X server. xdotool finds the window and dismisses the title;
# the clicks and the reading back are done by build/window_latency_probe,
# which fakes the button events with XTEST as xdotool does, so that their
# moment is known exactly.
#   bench/window_latency.sh [-n TRIALS] [tessaro ...]   (default build/tessaro, 20)
# Several programs are measured one after the other in the same run.
set -euo pipefail

trials=20
if [ "${1:-}" = "-n" ]; then trials=$2; shift 2; fi
[ $# -gt 0 ] || set -- build/tessaro
here=$(cd "$(dirname "$0")/.." && pwd)
probe=${TESSARO_PROBE:-$here/build/window_latency_probe}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "window_latency: $tool is not installed" >&2; exit 2; }
done
[ -x "$probe" ] || { echo "window_latency: $probe is missing (build the benchmarks)" >&2; exit 2; }

display=""
for n in $(seq 251 350); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "window_latency: no free display number" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display

# Window pixels (scale 1): a colour cell k is at (31, 233 + 15 k), the
# foreground swatch at 2..30 x 472..477, the icons in 0..63 x 0..223,
# ROUND/LINEAR at 578..638 x 471..478, the status line at 65..574 x 471..478.
steps() {
  for i in $(seq "$trials"); do
    if [ $((i % 2)) -eq 0 ]; then cell=3; icon=15; else cell=12; icon=79; fi
    echo "click cell release 31 $((233 + 15 * cell)) 1 2 472 29 6"
    echo "click icon release 15 $icon 1 0 0 64 224"
    echo "click round press 600 474 1 577 470 62 10"
    # Press on the swatch (the status line asks for a pixel), pick a pixel
    # of level 7, then make level 15 the foreground again.
    echo "click swatch release 16 474 1 65 470 510 10"
    echo "click pick release 300 300 1 2 472 29 6"
    echo "tap 31 458 1"
  done
  for _ in $(seq 5); do
    echo "burst burst10 10 31 233 0 15 1 40 60 2 472 29 6"
    echo "tap 31 458 1"
  done
}

summary() {
  awk '
    { if ($2 == "none") none[$1]++; else { v[$1, ++n[$1]] = $2 } seen[$1] = 1 }
    END {
      printf "  %-8s %6s %8s %8s %8s %s\n", "click", "count", "median", "p95", "max", "(ms)"
      split("cell icon round swatch pick burst10", order, " ")
      for (o = 1; o <= 6; o++) {
        k = order[o]; if (!(k in seen)) continue
        m = n[k]
        for (i = 1; i <= m; i++) a[i] = v[k, i]
        for (i = 2; i <= m; i++) { x = a[i]; j = i - 1; while (j > 0 && a[j] > x) { a[j + 1] = a[j]; j-- } a[j + 1] = x }
        p95 = a[int(0.95 * m + 0.999999)]; if (p95 == "") p95 = a[m]
        printf "  %-8s %6d %8.1f %8.1f %8.1f%s\n", k, m, a[int((m + 1) / 2)], p95, a[m],
               (k in none) ? "  (" none[k] " without an answer)" : ""
      }
    }'
}

# The p95 of one kind of click in a times file.
p95() {
  awk -v k="$1" '$1 == k && $2 != "none" { print $2 }' "$2" | sort -g |
    awk '{ a[NR] = $1 } END { i = int(0.95 * NR + 0.999999); if (NR) print a[i]; else print "-" }'
}

run=0
for bin in "$@"; do
  bin=$(realpath "$bin")
  run=$((run + 1))
  rm -f "$work"/out.txt "$work"/*.TGA "$work"/RDS_SWAP.DAT
  (cd "$work" && exec env -u TESSARO_SCRIPT TESSARO_SCALE=1 SDL_VIDEODRIVER=x11 DBUS_SESSION_BUS_ADDRESS=disabled: \
    "$bin" >"$work/out.txt" 2>&1) &
  app_pid=$!
  window=""
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Tessaro' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "window_latency: no window appeared for $bin" >&2; exit 1; }
  sleep 0.5
  xdotool key --window "$window" Escape  # the title panel waits for a key
  sleep 1
  echo "$bin ($trials clicks each; load average $(cut -d' ' -f1-3 /proc/loadavg)):"
  steps | "$probe" "$display" "$window" >"$work/times.$run.txt"
  summary <"$work/times.$run.txt"
  xdotool key --window "$window" Escape
  sleep 0.3
  xdotool key --window "$window" y 2>/dev/null || true  # the window may close before the key is up
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || { echo "window_latency: $bin ended with status $status" >&2; exit 1; }
done

# Side by side: each program's p95 as a ratio to the first one's.
if [ "$run" -gt 1 ]; then
  echo "p95 against the first program (first / this):"
  for k in cell icon round swatch pick burst10; do
    first=$(p95 "$k" "$work/times.1.txt")
    line=$(printf "  %-8s %8s" "$k" "$first")
    for i in $(seq 2 "$run"); do
      this=$(p95 "$k" "$work/times.$i.txt")
      line="$line $(awk -v a="$first" -v b="$this" 'BEGIN { if (b > 0) printf "%8s (%.0fx)", b, a / b; else printf "%8s", b }')"
    done
    echo "$line"
  done
fi
