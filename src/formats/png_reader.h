// PNG depth maps, read the way LOAD IMAGE reads a Targa file without a box.
#pragma once

#include <cstdint>
#include <cstdio>

#include "formats/picture_sink.h"

namespace formats {

// Grey, grey + alpha, RGB, RGBA and palette PNG files, from an open stream
// at the start of the file (not closed here); 16-bit samples count by
// their high byte, alpha is ignored. Brightness becomes depth as for
// 24-bit Targa files. The picture's levels are painted from the top-left
// cell of `levels` (area_width x area_height, row-major); what lies outside
// is cut off and cells it does not reach keep their value. An Error when
// the file cannot be read.
//
// Hostile files cost little: pictures beyond kMaxPictureSide are refused
// before decoding, ancillary chunks are skipped unread, chunk sizes are
// capped, and only the rows that reach the area are decoded (damage below
// them goes unnoticed). Peak memory is one row beyond libpng's own state;
// an interlaced file holds the rows that land until its last pass.
base::Result<> read_png_levels(std::FILE* in, std::int8_t* levels, int area_width, int area_height);

// The batch command's PNG reading, the stream at the file's first byte:
// grey, grey and alpha, RGB, RGBA and palette files at any bit depth, into
// `sink` row by row; alpha is ignored, 16-bit samples keep all 16 bits.
// Interlaced files are held whole while their passes fill them in, if
// `file_size` bytes can hold them at all. Reading stops at the rows' end:
// data after the rows is not read.
base::Result<> read_png_picture(std::FILE* in, PictureSink& sink, long long file_size = -1);

}  // namespace formats
