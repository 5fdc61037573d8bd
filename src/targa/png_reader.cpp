/*
 * Reads PNG pictures through libpng in two ways that share the error callbacks and the owner of
 * the libpng structures. One opens a path, reduces each pixel to a level and stores it in a
 * caller's fixed-size area; the other takes an open stream and hands full-depth rows to a
 * PictureSink. Both set the transforms after the header is read and before the row layout is
 * queried, and both refuse interlaced files. A libpng error lands at the setjmp point of the
 * running function and becomes a false return.
 */
#include "targa/png_reader.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "targa/picture_reader.h"
#include "targa/reader.h"

namespace tessaro {

namespace {

// The error pointer is the caller's message string, which outlives the jump because it is declared
// before setjmp.
void png_error_fn(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}
void png_warning_fn(png_structp, png_const_charp) {}

// The destructor covers the early returns as well; libpng ignores a null png, so a failed creation
// needs no separate case.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

}  // namespace

// The picture is placed at the area's top left and cropped to it. Cells beyond a smaller picture
// are not written and keep the caller's values. A failure partway through leaves the rows
// converted so far in `levels`.
bool read_png_levels(const std::string& path, std::int8_t* levels, int area_width, int area_height,
                     std::string& error) {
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
  // Makes the getters below describe the transformed rows: a 4-bit palette row of 10 pixels takes
  // 5 bytes in the file but 30 as RGB, and the buffer must hold the 30.
  png_read_update_info(r.png, r.info);
  const int channels = png_get_channels(r.png, r.info);
  row.resize(png_get_rowbytes(r.png, r.info));
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(r.png, row.data(), nullptr);
    // Rows below the area are still decoded, so damage in them is reported and png_read_end finds
    // the image data consumed.
    if (y >= static_cast<png_uint_32>(area_height)) continue;
    const png_uint_32 n =
        width < static_cast<png_uint_32>(area_width) ? width : static_cast<png_uint_32>(area_width);
    for (png_uint_32 x = 0; x < n; ++x) {
      const png_byte* p = row.data() + x * channels;
      // The Targa reader's weights take the bytes in file order: blue, green, red.
      const int value = channels >= 3 ? tga_color_value(p[2], p[1], p[0]) : tga_grey_value(p[0]);
      // The stride is the area's width, not the picture's: with area_width 100, pixel x 3 of row 2
      // goes to index 203.
      levels[y * area_width + x] = static_cast<std::int8_t>(tga_level(value));
    }
  }
  // Reads on to the end chunk, so a file cut off after its last row still fails here.
  png_read_end(r.png, nullptr);
  std::fclose(f);
  return true;
}

}  // namespace tessaro

namespace targa {

bool read_png_picture(std::FILE* in, PictureSink& sink, std::string& error) {
  std::string message;
  tessaro::PngReader r;
  r.png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, tessaro::png_error_fn, tessaro::png_warning_fn);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) {
    error = "out of memory";
    return false;
  }
  // No chunk a picture needs is anywhere near this large; a header that
  // claims more is refused before anything is allocated for it.
  png_set_chunk_malloc_max(r.png, 8u << 20);
  std::vector<png_byte> bytes;
  std::vector<std::uint16_t> row;
  if (setjmp(png_jmpbuf(r.png))) {
    error = "damaged or truncated PNG file: " + message;
    return false;
  }
  png_init_io(r.png, in);
  png_read_info(r.png, r.info);
  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  const int color_type = png_get_color_type(r.png, r.info);
  const int bit_depth = png_get_bit_depth(r.png, r.info);
  // The loop below reads each row once, which yields finished rows just for non-interlaced data.
  if (png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE) {
    error = "interlaced PNG files are not supported";
    return false;
  }
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
  png_set_strip_alpha(r.png);
  if (bit_depth == 16) png_set_swap(r.png);  // samples in host order
  png_read_update_info(r.png, r.info);
  const int channels = png_get_channels(r.png, r.info);
  const bool sixteen = png_get_bit_depth(r.png, r.info) == 16;
  PictureShape shape;
  shape.width = static_cast<int>(width);
  shape.height = static_cast<int>(height);
  shape.channels = channels;
  // Grey below 8 bits was scaled up by the expansion, so a 1-bit white sample arrives as 255 and
  // this maximum holds for it too.
  shape.max_value = sixteen ? 65535 : 255;
  if (width > 0x7FFFFFF || height > 0x7FFFFFF) {
    error = "the picture is too large";
    return false;
  }
  // The shape goes out before the row buffers are allocated, so a sink that refuses the picture
  // ends the read early with its own `error`.
  if (!sink.begin(shape, error)) return false;
  bytes.resize(png_get_rowbytes(r.png, r.info));
  row.resize(static_cast<std::size_t>(width) * channels);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(r.png, bytes.data(), nullptr);
    if (sixteen) {
      for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    } else {
      for (std::size_t i = 0; i < row.size(); ++i) row[i] = bytes[i];
    }
    // The same buffer is refilled for the next row, so the samples behind this pointer last just
    // until the next iteration.
    sink.row(static_cast<int>(y), row.data());
  }
  png_read_end(r.png, nullptr);
  return true;
}

}  // namespace targa
