#!/usr/bin/env bash
# Animated stereograms: tessaro-rds against a shell loop of Netpbm's
# pamstereogram over the same frames, side by side in one hyperfine run.
#  1. 48 frames of 1920x1080 16-bit depth (PNG for tessaro-rds, the same
#     frames as 16-bit PGM for pamstereogram), black and white dots, same
#     dpi, eye separation and depth; tessaro-rds writes Targa frames on all
#     cores, pamstereogram PAM frames: wall times, the ratio, frames per
#     second;
#  2. the same frames to .mp4 (H.264 at the default quality), and the
#     encoder's share: libx264 alone (through ffmpeg, same settings) on the
#     same stereogram frames;
#  3. peak memory (/usr/bin/time) at 1080p for 48 and 192 frames and at 4K;
#  4. the start of a still run with and without the video module's
#     libraries: the classic stereogram against pamstereogram -blackandwhite.
#   bench/animation_vs_pamstereogram.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
rds="$(cd "$build" && pwd)/tessaro-rds"
module="$(cd "$build" && pwd)/tessaro-video.so"
for tool in pamstereogram hyperfine convert ffmpeg; do
  command -v $tool >/dev/null || { echo "$tool is missing (netpbm, hyperfine, imagemagick, ffmpeg)" >&2; exit 1; }
done
[ -x "$rds" ] || { echo "no $rds: build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p png pgm out

# A disc moving over a tilted ground with a still box: 16-bit grey.
frames=48
for ((f = 0; f < frames; f++)); do
  n=$(printf %04d $f)
  convert -size 1920x1080 gradient:gray10-gray35 -fill gray60 -draw "rectangle 1300,200 1700,500" \
    -fill gray85 -draw "circle $((300 + f * 25)),600 $((300 + f * 25 + 180)),600" \
    -alpha off -define png:color-type=0 -depth 16 png/d$n.png
  convert png/d$n.png -depth 16 pgm/d$n.pgm
done
cp png/d0000.png still.png
convert still.png -resize 572x465! -depth 8 still.pgm
convert still.pgm -depth 8 still.tga

geometry="--dpi=100 --eye-sep=2.5 --depth=0.3333"
echo "== 1. 48 frames 1920x1080, Targa frames vs a loop of pamstereogram (PAM)"
# Into an empty folder (a first render) and over the frames of the last
# run: tessaro-rds flushes a frame to disk before it replaces one, the
# shell loop empties each old file first.
loop() { echo "sh -c 'for f in pgm/*.pgm; do pamstereogram -blackandwhite -dpi=100 -eyesep=2.5 -depth=0.3333 \$f > $1/\$(basename \$f .pgm).pam; done'"; }
mkdir -p over-rds over-pam
hyperfine -N --warmup 1 --runs "$runs" --export-json targa.json \
  --prepare "sh -c 'rm -rf new-rds && mkdir new-rds'" --prepare "sh -c 'rm -rf new-pam && mkdir new-pam'" \
  --prepare true --prepare true \
  -n tessaro-rds-new "$rds $geometry png/d%04d.png new-rds/s%04d.tga" \
  -n pamstereogram-loop-new "$(loop new-pam)" \
  -n tessaro-rds-over "$rds $geometry png/d%04d.png over-rds/s%04d.tga" \
  -n pamstereogram-loop-over "$(loop over-pam)"
python3 - <<'PY'
import json
r = {x["command"]: x for x in json.load(open("targa.json"))["results"]}
for case, title in [("new", "into an empty folder"), ("over", "over the last run's frames")]:
    t, p = r["tessaro-rds-" + case]["median"], r["pamstereogram-loop-" + case]["median"]
    print(f"{title}: tessaro-rds {t:.2f} s ({48 / t:.1f} fps), pamstereogram loop {p:.2f} s "
          f"({48 / p:.2f} fps): {p / t:.1f}x")
PY

echo "== 2. the same to .mp4, and libx264 alone on the same frames"
# The stereogram frames as one raw grey stream for the encoder alone.
for f in over-rds/s*.tga; do convert "$f" -depth 8 gray:-; done > frames.gray
hyperfine -N --warmup 1 --runs "$runs" --export-json mp4.json \
  -n tessaro-rds-mp4 "$rds $geometry png/d%04d.png out.mp4" \
  -n tessaro-rds-targa "$rds $geometry png/d%04d.png out/s%04d.tga" \
  -n x264-alone "ffmpeg -v error -y -f rawvideo -pix_fmt gray -s 1920x1080 -r 25 -i frames.gray -c:v libx264 -preset veryfast -crf 12 -pix_fmt yuv420p alone.mp4"
python3 - <<'PY'
import json
r = {x["command"]: x["median"] for x in json.load(open("mp4.json"))["results"]}
m, t, x = r["tessaro-rds-mp4"], r["tessaro-rds-targa"], r["x264-alone"]
print(f".mp4 {m:.2f} s ({48 / m:.1f} fps), Targa frames {t:.2f} s, x264 alone {x:.2f} s: "
      f"the encoder about {100 * min(1, (m - t) / m):.0f} % of the .mp4 run by difference, "
      f"{100 * min(1, x / m):.0f} % by itself")
PY

echo "== 3. peak memory"
rss() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
for ((f = frames; f < 4 * frames; f++)); do ln -sf ../png/d$(printf %04d $((f % frames))).png png/d$(printf %04d $f).png; done
echo "1080p, 48 frames to Targa:  $(rss "$rds" $geometry --frames=0-47 png/d%04d.png out/s%04d.tga) kB"
echo "1080p, 192 frames to Targa: $(rss "$rds" $geometry png/d%04d.png out/s%04d.tga) kB"
echo "1080p, 48 frames to .mp4:   $(rss "$rds" $geometry --frames=0-47 png/d%04d.png out.mp4) kB"
echo "4K, 48 frames to Targa:     $(rss "$rds" $geometry --size=3840x2160 --frames=0-47 png/d%04d.png out/s%04d.tga) kB"
echo "4K, 192 frames to Targa:    $(rss "$rds" $geometry --size=3840x2160 png/d%04d.png out/s%04d.tga) kB"
echo "4K, 48 frames to .mp4:      $(rss "$rds" $geometry --size=3840x2160 --frames=0-47 png/d%04d.png out.mp4) kB"

echo "== 4. still runs: the classic stereogram against pamstereogram -blackandwhite"
# The third command loads the video module (and so FFmpeg's libraries)
# before the program starts: what every still run would pay if they were
# linked in. A static tessaro-rds loads nothing, so the third and fourth
# run its dynamic twin (the same program linked to load libraries).
dynamic="$(dirname "$rds")/tessaro-rds-dynamic"
[ -x "$dynamic" ] || dynamic=$rds
hyperfine -N --warmup 20 --runs 300 --export-json still.json \
  -n tessaro-rds "$rds still.tga out.tga" \
  -n pamstereogram "sh -c 'pamstereogram -blackandwhite still.pgm > out.pam'" \
  -n tessaro-rds-with-ffmpeg "env LD_PRELOAD=$module $dynamic still.tga out.tga" \
  -n tessaro-rds-via-env "env $dynamic still.tga out.tga"
python3 - <<'PY'
import json
r = {x["command"]: x for x in json.load(open("still.json"))["results"]}
t, p, f, e = (r[k] for k in ("tessaro-rds", "pamstereogram", "tessaro-rds-with-ffmpeg", "tessaro-rds-via-env"))
cpu = lambda x: x["user"] + x["system"]
print(f"tessaro-rds {1000 * t['median']:.2f} ms, pamstereogram {1000 * p['median']:.2f} ms: "
      f"{p['median'] / t['median']:.1f}x by wall time, {cpu(p) / cpu(t):.1f}x by processor time")
print(f"with FFmpeg's libraries loaded at start: {1000 * f['median']:.2f} ms against {1000 * e['median']:.2f} ms "
      f"(both through env): {f['median'] / e['median']:.1f}x slower")
PY
