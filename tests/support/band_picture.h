// The banded picture of the loading tests, levels in bands both ways, in
// two files that load alike: an 8-bit grey Targa file (level L stored as
// the grey 16 L + 8) and a palette PNG whose entry L is that grey (inside
// level L however the colour is weighed).
#pragma once

#include <string>

namespace support {

inline constexpr int kBandsWidth = 300;
inline constexpr int kBandsHeight = 200;

// The level at (x, y).
int bands_level_at(int x, int y);
// The files' bytes, rows top to bottom.
std::string bands_targa();
std::string bands_png();

}  // namespace support
