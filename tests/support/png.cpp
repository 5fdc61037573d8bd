/*
 * Writes and reads palette pictures held as one index byte a pixel. Writing uses the program's own
 * encoder and reading uses libpng, so a picture read back does not depend on the code that wrote
 * it. write_png returns its error as text, empty on success, while read_png leaves it in the
 * picture's error field.
 */
#include "support/png.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "formats/png_writer.h"
#include "host/png_writer.h"

namespace support {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

// All objects with destructors live in the caller: libpng longjmps on error.
bool decode(std::FILE* f, PngImage& img, std::vector<std::uint8_t>& rows_out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  // A libpng error in any later call jumps back here with a nonzero value, so this must be set
  // before the first read.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    img.error = "corrupt PNG";
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  int type = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  // The limit keeps the buffer below to at most 16384 * 16384 bytes, whatever size the header
  // claims.
  if (type != PNG_COLOR_TYPE_PALETTE || w > 16384 || h > 16384) {
    png_destroy_read_struct(&png, &info, nullptr);
    img.error = "not a palette PNG of a sensible size";
    return false;
  }
  // Indices of 1, 2 or 4 bits are spread to a byte each, so that a row fills exactly w bytes of
  // rows_out.
  if (depth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  png_colorp colors = nullptr;
  int ncolors = 0;
  png_get_PLTE(png, info, &colors, &ncolors);
  img.palette.resize(static_cast<std::size_t>(ncolors));
  for (int i = 0; i < ncolors; ++i) img.palette[i] = {colors[i].red, colors[i].green, colors[i].blue};
  img.width = static_cast<int>(w);
  img.height = static_cast<int>(h);
  rows_out.resize(static_cast<std::size_t>(w) * h);
  for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, rows_out.data() + y * w, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::string write_png(const std::filesystem::path& path, const PngImage& img) {
  // The encoder gets only a bare pointer to the pixels, so their number is checked here.
  if (img.width <= 0 || img.height <= 0 ||
      img.index.size() != static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height))
    return "the picture's size and pixels do not match";
  if (img.palette.empty() || img.palette.size() > 256) return "a palette PNG needs 1 to 256 colours";
  formats::PngLayout layout;
  layout.width = img.width;
  layout.height = img.height;
  for (const Rgb& c : img.palette) layout.palette.push_back({c.r, c.g, c.b});
  formats::PngWriteOptions options;
  options.level = 9;  // golden pictures are committed: the smallest files
  const auto bytes = formats::encode_png(layout, img.index.data(), img.width, options);
  if (!bytes) return path.string() + ": " + bytes.error().message();
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return "cannot write " + path.string();
  const bool all = std::fwrite(bytes->data(), 1, bytes->size(), f.get()) == bytes->size();
  // fclose comes first in the test so that the file is closed even after a short write, and its
  // result shows a failed flush. release() keeps the deleter from closing it again.
  if (std::fclose(f.release()) != 0 || !all) return "cannot write " + path.string();
  return "";
}

// Both corners are included: (0, 0) to (1, 1) looks at four pixels. The caller keeps them inside
// the picture.
int PngImage::count(int x1, int y1, int x2, int y2, std::uint8_t i) const {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += at(x, y) == i;
  return n;
}

PngImage read_png(const std::filesystem::path& path) {
  PngImage img;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    img.error = "cannot open " + path.string();
    return img;
  }
  unsigned char sig[8];
  if (std::fread(sig, 1, 8, f.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
    img.error = path.string() + " is not a PNG";
    return img;
  }
  // The signature check consumed 8 bytes, and decode expects to read from the start.
  std::rewind(f.get());
  std::vector<std::uint8_t> rows;
  if (!decode(f.get(), img, rows)) {
    // decode returns false without a text only when libpng could not create its structures.
    if (img.error.empty()) img.error = "out of memory";
    img.error = path.string() + ": " + img.error;
    // decode may have set size and palette before a row failed, so they are cleared to match the
    // index, which is still empty.
    img.width = img.height = 0;
    img.palette.clear();
    return img;
  }
  img.index = std::move(rows);
  return img;
}

bool save_framebuffer_png(const std::filesystem::path& path) {
  return host::write_screen_png(path.string()).ok();
}

}  // namespace support
