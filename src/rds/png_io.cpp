#include "rds/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "rds/depth_input.h"
#include "targa/reader.h"
#include "targa/targa.h"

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

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

bool read_png_levels(const std::string& path, AreaLevels levels, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open: " + std::string(std::strerror(errno));
    return false;
  }
  std::string png_message;
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &png_message, png_error_fn, png_warning_fn);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) {
    std::fclose(f);
    error = "out of memory";
    return false;
  }
  std::vector<png_byte> row;
  if (setjmp(png_jmpbuf(r.png))) {
    std::fclose(f);
    error = "damaged or truncated PNG file: " + png_message;
    return false;
  }
  png_init_io(r.png, f);
  png_read_info(r.png, r.info);
  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  const int color_type = png_get_color_type(r.png, r.info);
  // Everything becomes 8-bit grey or 8-bit RGB; transparency is ignored.
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if (color_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(r.png, r.info) < 8)
    png_set_expand_gray_1_2_4_to_8(r.png);
  png_set_strip_16(r.png);  // keeps the high byte
  png_set_strip_alpha(r.png);
  if (png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE) {
    std::fclose(f);
    error = "interlaced PNG files are not supported";
    return false;
  }
  png_read_update_info(r.png, r.info);
  const int channels = png_get_channels(r.png, r.info);
  row.resize(png_get_rowbytes(r.png, r.info));
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(r.png, row.data(), nullptr);
    if (y >= static_cast<png_uint_32>(kAreaHeight)) continue;
    const png_uint_32 n = width < static_cast<png_uint_32>(kAreaWidth) ? width : kAreaWidth;
    for (png_uint_32 x = 0; x < n; ++x) {
      const png_byte* p = row.data() + x * channels;
      // The Targa reader's weights take the bytes in file order: blue, green, red.
      const int value =
          channels >= 3 ? tessaro::tga_color_value(p[2], p[1], p[0]) : tessaro::tga_grey_value(p[0]);
      levels[y * kAreaWidth + x] = static_cast<std::int8_t>(tessaro::tga_level(value));
    }
  }
  png_read_end(r.png, nullptr);
  std::fclose(f);
  return true;
}

bool targa_to_png(const std::vector<std::uint8_t>& targa, bool grey, std::vector<std::uint8_t>& out) {
  using tessaro::kScreenHeight;
  using tessaro::kScreenWidth;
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
