// The maker's tessaro-rds has no libpng: the PNG files the fast path
// leaves (palettes, low bit depths, interlaced) and the classic depth maps
// are read by the project's own reader, with the same rules and messages.
#include "formats/png_plain_reader.h"
#include "formats/png_reader.h"

namespace formats {

namespace {

long long size_of(std::FILE* f) {
  const long at = std::ftell(f);
  long long size = -1;
  if (at >= 0 && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (at < 0 || std::fseek(f, at, SEEK_SET) != 0) size = -1;
  return size;
}

}  // namespace

base::Result<> read_png_levels(std::FILE* in, std::int8_t* levels, int area_width, int area_height) {
  return read_png_plain_levels(in, size_of(in), levels, area_width, area_height);
}

base::Result<> read_png_picture(std::FILE* in, PictureSink& sink, long long file_size) {
  return read_png_plain(in, file_size, sink);
}

}  // namespace formats
