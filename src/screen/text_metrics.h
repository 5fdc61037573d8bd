// Sizing of the stroked fonts, shared by the text renderer and its tests.
//
// A stroked glyph is drawn from font units (Hershey coordinates: the cap
// line at y = -12, the base line at y = 9) into pixels. At size 4 (and 0) a
// font unit is scale_num / scale_den pixels and the cap line lies cap_offset
// pixels below the y given to outtextxy; the room above it holds brackets
// and accents. The other sizes scale both by kSizeRatios. cap_offset is the
// text tool's vertical offset for the font at size 4, so a press with the
// text tool marks the top of the capitals at every size.
#pragma once

namespace screen {

struct StrokedMetrics {
  int scale_num, scale_den;  // pixels per font unit at size 4
  int cap_offset;            // pixels from the text's top to the cap line at size 4
};

// Index = font number; entry 0 (the bitmap font) is unused.
inline constexpr StrokedMetrics kStrokedMetrics[11] = {
    {0, 1, 0},   {1, 2, 10},  // TRIPLEX
    {2, 7, 3},                // SMALL: the colour bar labels must fit 10-pixel cells
    {1, 2, 11},               // SANS_SERIF
    {1, 2, 11},               // GOTHIC
    {1, 2, 16},               // SCRIPT
    {1, 2, 14},               // SIMPLEX
    {7, 10, 10},              // TRIPLEX_SCR: the title fills its heading panel
    {1, 2, 14},               // COMPLEX
    {1, 2, 13},               // EUROPEAN
    {3, 5, 20},               // BOLD
};

struct SizeRatio {
  int num, den;
};

// Scale of each size 0..10 relative to size 4; size 0 is size 4.
inline constexpr SizeRatio kSizeRatios[11] = {{1, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3},
                                              {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}};

}  // namespace screen
