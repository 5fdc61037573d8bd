// LOAD IMAGE's second choice: when NAME.TGA does not exist, NAME.PNG is
// read instead (through the same PNG reader as tessaro-rds, once, each row
// turned into levels as it is decoded) and handed to the dialog as a
// stream over the 8-bit grey Targa picture of its levels in memory, so the
// header line, LOAD IN BOX and the painting work for it exactly as for a
// Targa file.
#pragma once

#include <cstdio>
#include <string>

#include "formats/picture_limits.h"

namespace tessaro {

// Pictures with more pixels than this (or wider or higher than a Targa
// picture can be) are refused: their levels are held in memory at once.
inline constexpr long kMaxPngPixels = formats::kMaxPicturePixels;

// `fname` + ".PNG" as a path of the host file system.
std::string pnghostpath();

// A stream at the start of the grey Targa picture of the PNG's levels,
// valid until the next call; nullptr when there is no such file or it
// cannot be read as a depth map.
std::FILE* open_png_as_targa(const std::string& path);

}  // namespace tessaro
