#include "stereo/generator.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "geometry/geometry.h"
#include "stereo/levels.h"
#include "stereo/random.h"

namespace tessaro {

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

void draw_pattern_strip(RdsPicture pic, int kindoffset, int rdsperc, std::uint32_t& random) {
  if (kindoffset == kKindSuperColor) {
    supercolor_strip(pic, random);
    return;
  }
  std::uint32_t state = random;
  for (int y = kLastOutputRow; y >= kFirstOutputRow; --y) {
    std::uint8_t* row = pic[y];
    if (kindoffset == kKindBlackWhite) {
      rds_random_each(state, 100, kStripWidth, [&](int x, int v) { row[x] = v <= rdsperc ? 0 : 15; });
    } else {
      rds_random_each(state, 16, kStripWidth, [&](int x, int v) { row[x] = dotcolor[kindoffset + v]; });
    }
  }
  random = state;
}

bool link_rows(RdsPicture pic, int invert, std::uint32_t& random, const AfterRow& after_row) {
  // Level by palette index, with the inversion folded in once.
  int level[16];
  for (int p = 0; p < 16; ++p) level[p] = invert ? 15 - height[p] : height[p];
  return link_rows(pic, level, random, after_row);
}

namespace {

constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0FULL;

// The eight depth values from `at` on (never past the row's end).
std::uint64_t eight(const std::uint8_t* depth, int at) {
  std::uint64_t word;
  std::memcpy(&word, depth + at, 8);
  return word;
}

// Where the run of depth values equal (in their low four bits) to the
// one at `from` ends, at most at `limit`; eight at a time.
int run_end(const std::uint8_t* depth, int from, int limit) {
  const std::uint64_t pattern = (depth[from] & 15) * 0x0101010101010101ULL;
  int end = from + 1;
  for (; end + 8 <= limit; end += 8) {
    const std::uint64_t differ = (eight(depth, end) ^ pattern) & kLowNibbles;
    if (differ != 0) {
      const int first =
          std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
      return end + first / 8;
    }
  }
  while (end < limit && ((depth[end] ^ depth[from]) & 15) == 0) ++end;
  return end;
}

constexpr int kPixels = geometry::kScreenWidth - kStripWidth;  // 574 a row, columns 66..639

// Pixel s of a row looks back to column c = s + its level; when c lies
// right of every column looked at so far the pixel copies it, otherwise it
// is hidden and takes a fresh dot from the strip. Pixel by pixel from
// `s` on, `maxsource` the column furthest right looked at.
void link_pixels(const std::uint8_t* depth, std::uint8_t* out, const int level[16], std::uint32_t& state,
                 int s, int maxsource) {
  for (; s < kPixels; ++s) {
    int c = s + level[depth[s] & 15];
    if (c > maxsource) {
      maxsource = c;
    } else {
      c = rds_random(state, kStripWidth);
    }
    // c lies left of the target: in the strip or already written.
    out[kStripWidth + s] = out[c];
  }
}

// The same faster where the depth runs level: along a run of one level c
// grows by one a pixel, so once a pixel of a run copies, the rest of the
// run does too, and a run of at least nine is done as block copies. Where
// the depth is fine detail the row goes on pixel by pixel.
void link_row(const std::uint8_t* depth, std::uint8_t* out, const int level[16], std::uint32_t& state) {
  constexpr int kFineDetail = 32;  // short runs that make the rest of a row go pixel by pixel
  int short_runs = 0;
  int maxsource = -1;
  int s = 0;
  while (s < kPixels) {
    const int l = level[depth[s] & 15];
    if (s + l <= maxsource) {
      out[kStripWidth + s] = out[rds_random(state, kStripWidth)];
      ++s;
      continue;
    }
    const std::uint64_t same = (depth[s] & 15) * 0x0101010101010101ULL;
    if (s + 9 > kPixels || ((eight(depth, s + 1) ^ same) & kLowNibbles) != 0) {
      if (++short_runs == kFineDetail) return link_pixels(depth, out, level, state, s, maxsource);
      out[kStripWidth + s] = out[s + l];
      maxsource = s + l;
      ++s;
      continue;
    }
    const int end = run_end(depth, s, kPixels);
    // The source lies 66 - l back (at least 51): in blocks no longer than
    // that, each block's source is written already.
    const int distance = kStripWidth - l;
    for (int n; s < end; s += n) {
      n = std::min(end - s, distance);
      std::memcpy(out + kStripWidth + s, out + s + l, static_cast<std::size_t>(n));
    }
    maxsource = end - 1 + l;
  }
}

}  // namespace

bool link_rows(RdsPicture pic, const int level_of_value[16], std::uint32_t& random,
               const AfterRow& after_row) {
  int level[16];
  std::memcpy(level, level_of_value, sizeof level);  // a local copy: the picture's stores cannot change it
  for (int d = kLastOutputRow - kDepthRowOffset; d >= kFirstOutputRow - kDepthRowOffset; --d) {
    std::uint32_t state = random;  // a local the picture's stores cannot alias
    link_row(pic[d] + kStripWidth, pic[d + kDepthRowOffset], level, state);
    random = state;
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

bool compute_stereogram(RdsPicture pic, const StereogramSettings& s, std::uint32_t& random,
                        const StereogramSteps& steps) {
  paint_frame(pic, s.background);
  if (s.levels) {
    // The two columns right of the area extend the depth map at the
    // background level; as levels here.
    for (int y = kFirstOutputRow - kDepthRowOffset; y <= kLastOutputRow - kDepthRowOffset; ++y)
      pic[y][geometry::kScreenWidth - 2] = pic[y][geometry::kScreenWidth - 1] =
          static_cast<std::uint8_t>(s.background & 15);
  }
  draw_pattern_strip(pic, s.kindoffset, s.rdsperc, random);
  if (steps.before_linking) steps.before_linking();
  bool stopped;
  if (s.levels) {
    int level[16];
    for (int v = 0; v < 16; ++v) level[v] = s.invert ? 15 - v : v;
    stopped = link_rows(pic, level, random, steps.after_row);
  } else {
    stopped = link_rows(pic, s.invert, random, steps.after_row);
  }
  if (stopped) return true;
  draw_top_band(pic);
  return false;
}

}  // namespace tessaro
