// The maker's tessaro-rds has no libpng: the PNG files the fast path
// leaves (palettes, low bit depths, interlaced) and the classic depth maps
// are read by the project's own reader, with the same rules and messages.
#include <cerrno>
#include <cstring>

#include "base/input_file.h"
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

bool said(const base::Result<>& r, std::string& error) {
  if (!r) error = r.error().message();
  return r.ok();
}

}  // namespace

bool read_png_levels(const std::string& path, std::int8_t* levels, int area_width, int area_height,
                     std::string& error) {
  std::FILE* f = nullptr;
  switch (base::open_input_file(path.c_str(), f)) {
    case base::InputOpen::kOk:
      break;
    case base::InputOpen::kNotRegular:
      error = "not a regular file";
      return false;
    case base::InputOpen::kCannotOpen:
      error = "cannot open: " + std::string(std::strerror(errno));
      return false;
  }
  const bool ok = read_png_levels(f, levels, area_width, area_height, error);
  std::fclose(f);
  return ok;
}

bool read_png_levels(std::FILE* in, std::int8_t* levels, int area_width, int area_height,
                     std::string& error) {
  return said(read_png_plain_levels(in, size_of(in), levels, area_width, area_height), error);
}

bool read_png_picture(std::FILE* in, PictureSink& sink, std::string& error, long long file_size) {
  return said(read_png_plain(in, file_size, sink), error);
}

}  // namespace formats
