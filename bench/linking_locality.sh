#!/usr/bin/env bash
# Where an object's disturbance goes, tessaro-rds beside Netpbm's
# pamstereogram on the same maps and geometry (96 dpi, eyes 2.5 inches,
# depth a third: far 120, near 96 pixels), 1280x720:
#  - unchanged share: a near box at x 900..1099 (right of the centre) and
#    its mirror at x 180..379; the share of the far half's pixels, in the
#    box's rows, that are the same as on the flat map alone (random dots
#    and a pattern picture);
#  - seams: with a pattern picture 120 pixels wide whose every pixel
#    names its own column and row (red = column, green = row), a seam is
#    two neighbouring output pixels of a row that are not neighbours in
#    the pattern (the column does not step by one, modulo 120, or the row
#    changes); counted in the box's rows, left and right of the centre.
#    Inside the box the pattern repeats at the near separation, which is
#    one seam every 96 pixels for either program;
#  - the pictures, for looking at: in the directory given as the second
#    argument (default: a temporary one, removed).
#   bench/linking_locality.sh [BUILD_DIR] [PICTURE_DIR]
set -euo pipefail
build=${1:-build}
rds="$(cd "$build" && pwd)/tessaro-rds"
command -v pamstereogram >/dev/null || { echo "pamstereogram (Debian package netpbm) is missing" >&2; exit 1; }
[ -x "$rds" ] || { echo "no $rds: build first" >&2; exit 1; }
py=/usr/bin/python3
"$py" -c 'import PIL' 2>/dev/null || { echo "Pillow (python3-pil) is missing" >&2; exit 1; }

if [ -n "${2:-}" ]; then
  mkdir -p "$2"
  work=$(cd "$2" && pwd)
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"

"$py" - <<'PY'
from PIL import Image
w, h = 1280, 720
def depth_map(name, x0):
    im = Image.new("L", (w, h), 0)
    if x0 is not None:
        im.paste(255, (x0, 260, x0 + 200, 460))
    im.save(name + ".png")
    open(name + ".pgm", "wb").write(b"P5\n%d %d\n255\n" % (w, h) + im.tobytes())
depth_map("flat", None)
depth_map("right", 900)
depth_map("left", 180)
pat = Image.new("RGB", (120, 120))
pat.putdata([(x, y, 77) for y in range(120) for x in range(120)])
pat.save("pattern.png")
open("pattern.ppm", "wb").write(b"P6\n120 120\n255\n" + pat.tobytes())
PY

geo="--dpi=96 --eye-sep=2.5 --depth=0.3333"
pgeo="-dpi=96 -eyesep=2.5 -depth=0.3333"
for map in flat right left; do
  "$rds" $geo "$map.png" "rds_dots_$map.png"
  "$rds" $geo --pattern=pattern.png "$map.png" "rds_pattern_$map.png"
  pamstereogram $pgeo -randomseed=1 -blackandwhite "$map.pgm" | pamtopng >"pam_dots_$map.png"
  pamstereogram $pgeo -patfile=pattern.ppm "$map.pgm" | pamtopng >"pam_pattern_$map.png"
done

"$py" - <<'PY'
from PIL import Image
w, h, rows, centre = 1280, 720, range(260, 460), 640
def pixels(name):
    im = Image.open(name).convert("RGB")
    assert im.size == (w, h), (name, im.size)
    return im.load()
def unchanged(prog, kind, side):
    a, b = pixels("%s_%s_flat.png" % (prog, kind)), pixels("%s_%s_%s.png" % (prog, kind, side))
    xs = range(0, centre) if side == "right" else range(centre, w)
    same = sum(a[x, y] == b[x, y] for y in rows for x in xs)
    return 100.0 * same / (len(rows) * len(xs))
def seams(prog, side):
    p = pixels("%s_pattern_%s.png" % (prog, side))
    left = right = 0
    for y in rows:
        for x in range(w - 1):
            (c0, r0, _), (c1, r1, _) = p[x, y], p[x + 1, y]
            if (c0 + 1) % 120 != c1 or r0 != r1:
                if x + 1 < centre: left += 1
                else: right += 1
    return left, right
print("1280x720, far 120, near 96; a near box 200 pixels wide in rows 260..459")
print("share of the far half's pixels in the box's rows as on the flat map:")
for side, half in (("right", "left"), ("left", "right")):
    print("  box %s of the centre, %s half:" % (side, half))
    for prog, name in (("rds", "tessaro-rds"), ("pam", "pamstereogram")):
        print("    %-14s random dots %6.1f %%   pattern %6.1f %%" %
              (name, unchanged(prog, "dots", side), unchanged(prog, "pattern", side)))
print("seams in the box's rows (left of the centre / right of it):")
for side in ("right", "left", "flat"):
    for prog, name in (("rds", "tessaro-rds"), ("pam", "pamstereogram")):
        l, r = seams(prog, side)
        print("  %-6s %-14s %6d / %6d   total %6d" % ("box " + side if side != "flat" else "flat", name, l, r, l + r))
PY
