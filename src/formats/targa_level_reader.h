// Turning a Targa byte stream into depth levels, without the screen: the
// levels land in a caller's buffer that stands for the area being painted
// (the whole drawing area, or the box the user dragged).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "formats/targa_header.h"

namespace formats {

// Reads the 18 header bytes in file order. A byte past the end of the
// stream reads as 0xFF, the low byte of the -1 it stands for, so such a
// header never passes the type and depth check.
TgaHeader tga_read_header(std::FILE* in);

// Reads past the image ID field and colour map, if the header has any.
void tga_skip_extras(std::FILE* in, const TgaHeader& h);

// Pixel value of one file pixel from its bytes in file order (-1 for a byte
// past the end): the grey byte itself, or the weighted colour mean formed
// in extended precision, step by step, and cut toward zero.
inline int tga_grey_value(int b0) {
  return b0;
}
int tga_color_value(int b0, int b1, int b2);
inline int tga_level(int value) {
  return value / 16;
}  // cut toward zero

// Where file pixels land. Painting one file pixel at picture column c and
// row r fills the cells trunc(c * xscale) .. + xstep and trunc(r * yscale)
// .. + ystep, clipped to the buffer; later pixels overpaint earlier ones.
struct TgaPlacement {
  float xscale = 1.0f;
  float yscale = 1.0f;
  int xstep = 0;
  int ystep = 0;
};

// One screen pixel per file pixel.
TgaPlacement tga_one_to_one();
// A picture of width x height stretched into a box whose corners are
// `xspan` and `yspan` apart. Precondition: width and height are not 0.
TgaPlacement tga_fit_box(int xspan, int yspan, int width, int height);

// Reads the pixels that follow the header (and extras) and paints their
// levels into `levels` (cells * width * height, row after row; cells not
// painted keep their value). Pixels past the end of the stream count as
// level 0; their painting costs at most the size of the buffer, however
// large the header says the picture is.
void tga_read_levels(std::FILE* in, const TgaHeader& h, const TgaPlacement& place, std::int8_t* levels,
                     int width, int height);

// The same, one screen pixel per file pixel, from the `size` pixel bytes
// at `pixels` (those after the header and extras), with `stride` cells
// from one buffer row to the next. Allocates nothing.
void tga_read_levels(const std::uint8_t* pixels, std::size_t size, const TgaHeader& h, std::int8_t* cells,
                     int width, int height, std::ptrdiff_t stride);

}  // namespace formats
