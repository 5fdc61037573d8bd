// Pattern pictures and depth-map rows of any size for the free-size
// generator and the decoder, from any file the picture reader takes.
#pragma once

#include <cstdio>
#include <string>

#include "formats/picture_sink.h"
#include "stereo/free_generator.h"

namespace rds {

// Pictures over kMaxInputPixels are refused before anything is allocated.
base::Result<> picture_size_allowed(const formats::PictureShape& shape);

// One row of a picture's samples as depth codes, 0 far .. 65535 near:
// grey samples with all their precision (8-bit ones times 257), colour by
// the brightness rule of Tessaro's Targa reader (blue 1.1, green 1.2,
// red 0.7, averaged). Depth maps are read through DepthStream.
void to_depth_codes(const formats::PictureShape& shape, const std::uint16_t* samples, std::uint16_t* out);

// An RGB picture, 8 bits a sample (16-bit samples rounded), grey spread
// to the three channels.
base::Result<> read_rgb_image(const std::string& path, stereo::RgbImage& image, int threads = 1);
// The same from a stream at its first byte, `size` bytes long.
base::Result<> read_rgb_image(std::FILE* stream, long long size, stereo::RgbImage& image);

}  // namespace rds
