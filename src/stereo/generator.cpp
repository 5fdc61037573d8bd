#include "stereo/generator.h"

#include <cstring>

#include "stereo/random.h"
#include "workspace/palette.h"

namespace tessaro {

const std::uint8_t dotcolor[48] = {
    0,  15, 0, 15, 0,  15, 0, 15, 0,  15, 0,  15, 0,  15, 0,  15,  // Black/White
    15, 0,  2, 10, 15, 0,  2, 10, 15, 0,  2,  10, 15, 0,  2,  10,  // 4 Color
    0,  1,  2, 3,  4,  5,  6, 7,  8,  9,  10, 11, 12, 13, 14, 15,  // 16 Color
};

namespace {

void fill(RdsPicture pic, int x1, int y1, int x2, int y2, std::uint8_t index) {
  const int width = x2 - x1 + 1;
  for (int y = y1; y <= y2; ++y) std::memset(&pic[y][x1], index, static_cast<std::size_t>(width));
}

}  // namespace

void paint_frame(RdsPicture pic, int background) {
  fill(pic, 0, 0, 65, 479, 15);
  fill(pic, 0, 0, 639, 1, 15);
  fill(pic, 0, 467, 639, 479, 15);
  fill(pic, 638, 0, 639, 479, static_cast<std::uint8_t>(color[background & 15]));
}

void draw_pattern_strip(RdsPicture pic, int kindoffset, int rdsperc) {
  if (kindoffset == kKindSuperColor) {
    supercolor_strip(pic);
    return;
  }
  std::uint32_t state = rds_state;
  for (int y = kLastOutputRow; y >= kFirstOutputRow; --y) {
    std::uint8_t* row = pic[y];
    if (kindoffset == kKindBlackWhite) {
      for (int x = 0; x < kStripWidth; ++x) row[x] = rds_random(state, 100) <= rdsperc ? 0 : 15;
    } else {
      for (int x = 0; x < kStripWidth; ++x) row[x] = dotcolor[kindoffset + rds_random(state, 16)];
    }
  }
  rds_state = state;
}

bool link_rows(RdsPicture pic, int invert, bool (*after_row)(int row)) {
  // Level by palette index, with the inversion folded in once.
  int level[16];
  for (int p = 0; p < 16; ++p) level[p] = invert ? 15 - height[p] : height[p];
  return link_rows(pic, level, after_row);
}

bool link_rows(RdsPicture pic, const int level_of_value[16], bool (*after_row)(int row)) {
  int level[16];
  std::memcpy(level, level_of_value, sizeof level);  // a local copy: the picture's stores cannot change it
  for (int d = kLastOutputRow - kDepthRowOffset; d >= kFirstOutputRow - kDepthRowOffset; --d) {
    const std::uint8_t* depth = pic[d];
    std::uint8_t* out = pic[d + kDepthRowOffset];
    int maxsource = -1;
    std::uint32_t state = rds_state;
    for (int s = 0; s <= kRdsWidth - 1 - kStripWidth; ++s) {
      int c = s + level[depth[kStripWidth + s] & 15];
      if (c > maxsource) {
        maxsource = c;
      } else {
        c = rds_random(state, kStripWidth);
      }
      // c lies left of the target: in the strip or already written.
      out[kStripWidth + s] = out[c];
    }
    rds_state = state;
    if (after_row && after_row(d + kDepthRowOffset)) return true;
  }
  return false;
}

bool disc_covers(int dx, int dy) {
  // Half widths of the disc's rows 0..6 away from its centre row.
  static constexpr int half[kDiscRadius + 1] = {6, 6, 6, 5, 5, 4, 2};
  if (dy < 0) dy = -dy;
  if (dx < 0) dx = -dx;
  return dy <= kDiscRadius && dx <= half[dy];
}

void draw_top_band(RdsPicture pic) {
  fill(pic, 0, 0, 639, 14, 15);
  for (int cx : kDiscX) {
    for (int dy = -kDiscRadius; dy <= kDiscRadius; ++dy) {
      for (int dx = -kDiscRadius; dx <= kDiscRadius; ++dx) {
        if (disc_covers(dx, dy)) pic[kDiscY + dy][cx + dx] = 0;
      }
    }
  }
}

bool compute_stereogram(RdsPicture pic, int kindoffset, int invert, int rdsperc, int background,
                        bool (*after_row)(int row)) {
  paint_frame(pic, background);
  draw_pattern_strip(pic, kindoffset, rdsperc);
  if (link_rows(pic, invert, after_row)) return true;
  draw_top_band(pic);
  return false;
}

void compute_stereogram_of_levels(RdsPicture pic, int kindoffset, int invert, int rdsperc, int background) {
  paint_frame(pic, background);
  // The two columns right of the area extend the depth map at the
  // background level; as levels here.
  for (int y = kFirstOutputRow - kDepthRowOffset; y <= kLastOutputRow - kDepthRowOffset; ++y)
    pic[y][kRdsWidth - 2] = pic[y][kRdsWidth - 1] = static_cast<std::uint8_t>(background & 15);
  draw_pattern_strip(pic, kindoffset, rdsperc);
  int level[16];
  for (int v = 0; v < 16; ++v) level[v] = invert ? 15 - v : v;
  link_rows(pic, level, nullptr);
  draw_top_band(pic);
}

}  // namespace tessaro
