// Reading a depth back out of a random-dot stereogram: a row repeats at the
// distance 66 minus the level of the depth it shows, so the level at a
// pixel is the one whose distance every pixel around it repeats at.
#pragma once

#include <cstdint>

namespace support {

// The shortest distance 1..66 at which all pixels of row y from x - half
// to x + half repeat (pic is 640 pixels a row); -1 when none does.
inline int repeat_distance(const std::uint8_t* pic, int x, int y, int half = 10) {
  const std::uint8_t* row = pic + static_cast<long>(y) * 640;
  for (int d = 1; d <= 66; ++d) {
    if (x - half - d < 0 || x + half > 639) continue;
    bool all = true;
    for (int i = x - half; i <= x + half && all; ++i) all = row[i] == row[i - d];
    if (all) return d;
  }
  return -1;
}

// The level that repeat distance shows (-1 for none).
inline int decoded_level(const std::uint8_t* pic, int x, int y, int half = 10) {
  const int d = repeat_distance(pic, x, y, half);
  return d < 0 ? -1 : 66 - d;
}

}  // namespace support
