// Depth-map files written byte by byte for the tessaro-rds tests, so the
// fixtures do not depend on the code under test.
#pragma once

#include <cstdint>
#include <string>

#include "support/run.h"
#include "support/targa_builder.h"

namespace rdstest {

// A test depth map: a 400 x 300 picture of greys with a raised box, a
// ramp and a step, small enough to leave part of the drawing area at the
// background level.
inline int grey_at(int x, int y) {
  if (x >= 60 && x < 200 && y >= 40 && y < 160) return 200;  // a box near the viewer
  if (y >= 200) return (x * 255) / 399;                      // a ramp from far to near
  return x < 300 ? 96 : 160;                                 // a step
}
inline constexpr int kWidth = 400;
inline constexpr int kHeight = 300;

using support::le16;
using support::tga_header;

inline std::string grey_tga(bool top_down = true) {
  std::string f = tga_header(3, 8, kWidth, kHeight, top_down);
  for (int r = 0; r < kHeight; ++r) {
    const int y = top_down ? r : kHeight - 1 - r;
    for (int x = 0; x < kWidth; ++x) f += static_cast<char>(grey_at(x, y));
  }
  return f;
}

inline std::string color_tga() {
  std::string f = tga_header(2, 24, kWidth, kHeight, true);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) f += std::string(3, static_cast<char>(grey_at(x, y)));
  return f;
}

// The same picture as a binary PGM, which other tools convert unambiguously.
inline std::string grey_pgm(int mask = 0xFF) {
  std::string f = "P5\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) f += static_cast<char>(grey_at(x, y) & mask);
  return f;
}

// The test picture's pixels, row after row from the top, each pixel as
// `pixel(grey)` gives its stored bytes.
template <typename Pixel>
std::string pixels_of(Pixel pixel, bool top_down = true, bool right_first = false) {
  std::string f;
  for (int r = 0; r < kHeight; ++r) {
    const int y = top_down ? r : kHeight - 1 - r;
    for (int c = 0; c < kWidth; ++c) f += pixel(grey_at(right_first ? kWidth - 1 - c : c, y));
  }
  return f;
}

// Run-length encodes pixels of `bpp` bytes the way Targa writers do:
// runs of up to 128 equal pixels and raw packets of up to 128 others,
// packets running on from one row into the next.
inline std::string targa_rle(const std::string& pixels, int bpp) {
  std::string out;
  const std::size_t n = pixels.size() / bpp;
  const auto px = [&](std::size_t i) { return pixels.substr(i * bpp, bpp); };
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && px(i + run) == px(i)) ++run;
    if (run > 1) {
      out += static_cast<char>(0x80 | (run - 1));
      out += px(i);
      i += run;
      continue;
    }
    std::size_t raw = 1;
    while (i + raw < n && raw < 128 && !(i + raw + 1 < n && px(i + raw) == px(i + raw + 1))) ++raw;
    out += static_cast<char>(raw - 1);
    out += pixels.substr(i * bpp, raw * bpp);
    i += raw;
  }
  return out;
}

}  // namespace rdstest
