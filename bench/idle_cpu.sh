#!/usr/bin/env bash
# How much CPU Tessaro uses while it waits for input in its window: start it
# under a virtual X server, dismiss the title panel, then count the
# process's CPU time (utime + stime) over a measuring period.
#   bench/idle_cpu.sh [path/to/tessaro] [seconds]   (default build/tessaro, 10)
set -euo pipefail

bin=$(realpath "${1:-build/tessaro}")
period=${2:-10}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "idle_cpu: $tool is not installed" >&2; exit 2; }
done

display=""
for n in $(seq 150 250); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "idle_cpu: no free display number" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display

(cd "$work" && exec env -u TESSARO_SCRIPT SDL_VIDEODRIVER=x11 DBUS_SESSION_BUS_ADDRESS=disabled: "$bin" >"$work/out.txt" 2>&1) &
app_pid=$!

window=""
for _ in $(seq 200); do
  window=$(xdotool search --onlyvisible --name '^Tessaro$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "idle_cpu: no window appeared" >&2; exit 1; }

xdotool key --window "$window" Escape  # the title panel waits for a key
sleep 1                                # let the main loop settle

ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
start=$(date +%s.%N)
sleep "$period"
t1=$(ticks)
end=$(date +%s.%N)

awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$start" -v e="$end" 'BEGIN {
  cpu = (b - a) / hz; wall = e - s;
  printf "idle CPU: %.2f %% of one core (%.3f s CPU in %.1f s)\n", 100 * cpu / wall, cpu, wall
}'

xdotool key --window "$window" Escape
sleep 0.3
xdotool key --window "$window" y 2>/dev/null || true  # the window may close before the key is up
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || { echo "idle_cpu: tessaro ended with status $status" >&2; exit 1; }
