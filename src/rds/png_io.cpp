#include "rds/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "formats/targa_header.h"
#include "geometry/geometry.h"

namespace rds {

namespace {

void png_error_fn(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}
void png_warning_fn(png_structp, png_const_charp) {}

void png_append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
void png_flush_nothing(png_structp) {}

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

bool targa_to_png(const std::vector<std::uint8_t>& targa, bool grey, std::vector<std::uint8_t>& out) {
  using geometry::kScreenHeight;
  using geometry::kScreenWidth;
  std::string message;
  PngWriter w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, png_error_fn, png_warning_fn);
  if (w.png) w.info = png_create_info_struct(w.png);
  if (!w.png || !w.info) return false;
  std::vector<png_byte> row(kScreenWidth * 3);
  if (setjmp(png_jmpbuf(w.png))) return false;
  out.clear();
  png_set_write_fn(w.png, &out, png_append, png_flush_nothing);
  png_set_IHDR(w.png, w.info, kScreenWidth, kScreenHeight, 8, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  const int bpp = grey ? 1 : 3;
  const std::uint8_t* pixels = targa.data() + tessaro::kTgaHeaderSize;
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* src = pixels + static_cast<long>(y) * kScreenWidth * bpp;
    if (grey) {
      std::memcpy(row.data(), src, kScreenWidth);
    } else {
      for (int x = 0; x < kScreenWidth; ++x) {  // blue, green, red -> red, green, blue
        row[x * 3] = src[x * 3 + 2];
        row[x * 3 + 1] = src[x * 3 + 1];
        row[x * 3 + 2] = src[x * 3];
      }
    }
    png_write_row(w.png, row.data());
  }
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace rds
