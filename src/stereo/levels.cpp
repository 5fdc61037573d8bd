#include "stereo/levels.h"

namespace tessaro {

const std::int16_t height[16] = {7, 4, 3, 2, 1, 0, 5, 6, 13, 8, 10, 9, 11, 12, 14, 15};
const std::int16_t color[16] = {5, 4, 3, 2, 1, 6, 7, 0, 9, 11, 10, 12, 13, 8, 14, 15};

// Cyan (far) through the blues to black (index 0, level 7) and on through
// the reds and yellows to white (near).
const std::int16_t start_rgbpal[16][3] = {
    {0, 0, 0},   {0, 9, 50}, {0, 0, 63}, {0, 31, 63}, {0, 50, 63}, {0, 63, 63}, {0, 16, 33},  {0, 15, 24},
    {63, 63, 0}, {31, 0, 0}, {63, 0, 0}, {46, 0, 0},  {63, 38, 0}, {63, 50, 0}, {63, 63, 35}, {63, 63, 63},
};

const std::uint8_t dotcolor[48] = {
    0,  15, 0, 15, 0,  15, 0, 15, 0,  15, 0,  15, 0,  15, 0,  15,  // Black/White
    15, 0,  2, 10, 15, 0,  2, 10, 15, 0,  2,  10, 15, 0,  2,  10,  // 4 Color
    0,  1,  2, 3,  4,  5,  6, 7,  8,  9,  10, 11, 12, 13, 14, 15,  // 16 Color
};

std::int16_t export_level(std::int16_t six_bit) {
  return static_cast<std::int16_t>(static_cast<long double>(six_bit) * static_cast<long double>(4.05) + 0.5L);
}

void scale_palette(std::int16_t pal[16][3]) {
  for (int p = 0; p < 16; ++p)
    for (int i = 0; i < 3; ++i) pal[p][i] = export_level(pal[p][i]);
}

}  // namespace tessaro
