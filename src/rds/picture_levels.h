// Depth levels from the Targa layouts that LOAD IMAGE refuses (run-length
// encoded, colour-mapped, 16- and 32-bit pixels) and from binary Netpbm
// pictures (PGM, PPM, PAM), by the program's own rule
// for the layouts it takes, so that the same picture in another layout
// gives the same stereogram.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/result.h"

namespace rds {

// Paints the levels of the Targa or Netpbm stream `f` (at its first byte) from the
// top-left cell of `levels` (width x height cells); what lies outside is
// cut off, cells it does not reach keep their value. Grey counts by its
// byte, colour by the reader's weighted mean, both over 16; 16-bit samples
// by their high byte.
base::Result<> read_picture_levels(std::FILE* f, long long file_size, std::int8_t* levels, int width,
                                   int height);

}  // namespace rds
