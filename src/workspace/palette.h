// Depth levels, palette indices and their colours; the colour bar and swatches.
#pragma once

#include <cstdint>

#include "stereo/levels.h"

namespace tessaro {

extern std::int16_t rgbpal[16][3];     // 6-bit red, green, blue per palette index
extern std::int16_t buprgbpal[16][3];  // copy taken after the title screen

void blackpalette();
void setuppalette();
void setcolors(int foreground, int background);
void clr(int background, int clear);
int chkgetcol(std::int16_t& foreground, std::int16_t& background);

}  // namespace tessaro
