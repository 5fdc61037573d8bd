#!/usr/bin/env bash
# --reveal of animations: the depth of 48 stereogram frames (1280x720, a
# disc moving over a still box) decoded by one run, against a shell loop
# of still reveals over the same frames (each of which has every core to
# itself) and against one run on one thread, side by side in one hyperfine
# run; then peak memory for 48 and 192 frames and for a stereogram video.
# With OTHER_BUILD (another checkout's build directory, say the one before
# a change), its run of the frames and of the video is timed beside this
# one's and its memory measured too.
#   bench/reveal_animation.sh [BUILD_DIR] [RUNS] [OTHER_BUILD]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
rds="$(cd "$build" && pwd)/tessaro-rds"
other=""
if [ -n "${3:-}" ]; then
  other="$(cd "$3" && pwd)/tessaro-rds"
  [ -x "$other" ] || { echo "no $other: build it first" >&2; exit 1; }
fi
for tool in hyperfine convert ffmpeg; do
  command -v $tool >/dev/null || { echo "$tool is missing (hyperfine, imagemagick, ffmpeg)" >&2; exit 1; }
done
[ -x "$rds" ] || { echo "no $rds: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p depth stereo out loop

frames=48
for ((f = 0; f < frames; f++)); do
  n=$(printf %04d $f)
  convert -size 1280x720 xc:gray16 -fill gray55 -draw "rectangle 900,100 1100,300" \
    -fill gray86 -draw "circle $((200 + f * 15)),360 $((200 + f * 15 + 120)),360" depth/d$n.png
done
"$rds" --dpi=96 depth/d%04d.png stereo/s%04d.png
"$rds" --dpi=96 --quality=12 depth/d%04d.png stereo.mp4

echo "== 1. 48 frames of 1280x720 to depth frames"
others=()
if [ -n "$other" ]; then
  others=(-n other-frames "$other --reveal stereo/s%04d.png out/o%04d.png"
    -n video "$rds --reveal stereo.mp4 out.mkv" -n other-video "$other --reveal stereo.mp4 other.mkv")
fi
hyperfine -N --warmup 1 --runs "$runs" --export-json reveal.json \
  -n frames "$rds --reveal stereo/s%04d.png out/r%04d.png" \
  -n still-loop "sh -c 'for f in stereo/*.png; do $rds --reveal \$f loop/\$(basename \$f) 2>/dev/null; done'" \
  -n one-thread "$rds --reveal --jobs=1 stereo/s%04d.png out/j%04d.png" "${others[@]}"
python3 - <<'PY'
import json
r = {x["command"]: x["median"] for x in json.load(open("reveal.json"))["results"]}
f, l, o = r["frames"], r["still-loop"], r["one-thread"]
print(f"one run {f:.2f} s ({48 / f:.1f} fps), loop of still reveals {l:.2f} s: {l / f:.2f}x; "
      f"one thread {o:.2f} s: {o / f:.1f}x")
if "other-frames" in r:
    of, v, ov = r["other-frames"], r["video"], r["other-video"]
    print(f"the other build: frames {of:.2f} s, this one {of / f:.2f}x as fast; "
          f".mp4 {ov:.2f} s against {v:.2f} s, {ov / v:.2f}x")
PY

echo "== 2. peak memory"
rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
for ((f = frames; f < 4 * frames; f++)); do
  ln -sf s$(printf %04d $((f % frames))).png stereo/s$(printf %04d $f).png
done
echo "720p, 48 frames to PNG:   $(rss "$rds" --reveal --frames=0-47 stereo/s%04d.png out/r%04d.png) kB"
echo "720p, 192 frames to PNG:  $(rss "$rds" --reveal stereo/s%04d.png out/r%04d.png) kB"
echo "720p .mp4 to .mkv:        $(rss "$rds" --reveal stereo.mp4 out.mkv) kB"
if [ -n "$other" ]; then
  echo "the other build, 720p, 192 frames to PNG: $(rss "$other" --reveal stereo/s%04d.png out/o%04d.png) kB"
  echo "the other build, 720p .mp4 to .mkv:       $(rss "$other" --reveal stereo.mp4 other.mkv) kB"
fi
