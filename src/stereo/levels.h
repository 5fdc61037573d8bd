// Depth levels, the palette indices that show them, and their colours: the
// facts that the paint program, the stereogram engines and tessaro-rds
// share. The values are Tessaro's own since its DOS versions.
#pragma once

#include <cstdint>

namespace tessaro {

extern const std::int16_t height[16];  // palette index -> depth level
extern const std::int16_t color[16];   // depth level -> palette index
// The palette the program starts with: 6-bit red, green, blue per index.
extern const std::int16_t start_rgbpal[16][3];

// Palette indices of the 4 Color and 16 Color dots (and the alternating
// black and white entries of Black/White), indexed by kind offset + 0..15.
extern const std::uint8_t dotcolor[48];

// A 6-bit palette value as the export writes it in 8 bits: the product and
// sum in extended precision with the double nearest to 4.05, so 50 becomes
// 202 rather than 203. Every writer of stereogram colours uses this.
std::int16_t export_level(std::int16_t six_bit);
// The whole palette so scaled, in place.
void scale_palette(std::int16_t pal[16][3]);

}  // namespace tessaro
