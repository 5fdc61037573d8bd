// PNG files read without libpng, for the builds that have none (the page's
// maker): every colour type, bit depth and interlace that the batch
// command reads, to the same samples, limits and messages (libpng's texts
// for the damage libpng finds). The image data streams through the
// project's own inflater; only an interlaced picture is held whole.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/result.h"
#include "formats/picture_sink.h"

namespace formats {

// As read_png_picture: the stream at the file's first byte, `file_size`
// bytes long (-1: not known), into `sink` row by row; 16-bit samples keep
// all 16 bits, lower depths are scaled to 8 bits, palettes become RGB and
// alpha is ignored. Reading stops at the rows' end.
base::Result<> read_png_plain(std::FILE* in, long long file_size, PictureSink& sink);

// As read_png_levels: the picture's levels painted into the top-left of
// `levels` (area_width x area_height), rows below the area not decoded.
base::Result<> read_png_plain_levels(std::FILE* in, long long file_size, std::int8_t* levels, int area_width,
                                     int area_height);

}  // namespace formats
