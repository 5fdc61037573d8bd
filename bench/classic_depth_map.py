#!/usr/bin/env python3
# The benches' classic-size depth map (572x465, a raised disc, a ramp and
# a step), 8-bit grey: depth.pgm for pamstereogram and an uncompressed
# Targa file, depth.tga, for tessaro-rds, written in the current folder.
w, h = 572, 465


def grey(x, y):
    if (x - 200) ** 2 + (y - 150) ** 2 < 90 ** 2:
        return 220
    if y > 320:
        return x * 255 // (w - 1)
    return 80 if x < 400 else 160


pix = bytes(grey(x, y) for y in range(h) for x in range(w))
open("depth.pgm", "wb").write(b"P5\n%d %d\n255\n" % (w, h) + pix)
hdr = bytes([0, 0, 3] + [0] * 9 + [w & 255, w >> 8, h & 255, h >> 8, 8, 0x20])
open("depth.tga", "wb").write(hdr + pix)
