#include "formats/png_reader.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/input_file.h"
#include "formats/picture_limits.h"
#include "formats/picture_reader.h"
#include "formats/targa_level_reader.h"

namespace formats {

namespace {

// What libpng said: its error, and whether a warning on the way named a
// picture beyond the size limit (libpng then fails with "Invalid IHDR data").
struct PngMessages {
  std::string error;
  bool too_large = false;
};

void png_error_fn(png_structp png, png_const_charp message) {
  auto* said = static_cast<PngMessages*>(png_get_error_ptr(png));
  if (said) said->error = message;
  png_longjmp(png, 1);
}
void png_warning_fn(png_structp png, png_const_charp message) {
  auto* said = static_cast<PngMessages*>(png_get_error_ptr(png));
  if (said && std::strstr(message, "exceeds user limit") != nullptr) said->too_large = true;
}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The most a depth map's chunks can need: a palette and its transparency
// are under 1 KiB; IDAT chunks are bounded by libpng from the image size.
constexpr png_alloc_size_t kMaxChunkBytes = 64 * 1024;
constexpr png_uint_32 kMaxCachedChunks = 16;

// What every read of a file sets before it looks at the file.
void set_limits(png_structp png) {
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_chunk_cache_max(png, kMaxCachedChunks);
  // Text, colour profiles, gamma and the rest change no depth: all
  // ancillary chunks but the transparency are skipped, never stored.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

std::string png_failure(const PngMessages& said) {
  if (said.too_large) return picture_too_large();
  return "damaged or truncated PNG file: " + said.error;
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

namespace {

// libpng reports errors by longjmp. The functions that call setjmp hold no
// object with a destructor, and the work they guard is kept out of line
// and uses only buffers their callers own, so a jump leaks nothing and no
// variable it needs can be clobbered.
[[gnu::noinline]] bool read_levels_rows(png_structp png, png_infop info, std::FILE* f,
                                        std::vector<png_byte>& row, std::int8_t* levels, int area_width,
                                        int area_height) {
  png_init_io(png, f);
  set_limits(png);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int color_type = png_get_color_type(png, info);
  // Everything becomes 8-bit grey or 8-bit RGB; transparency is ignored.
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  png_set_strip_16(png);  // keeps the high byte
  png_set_strip_alpha(png);
  // An interlaced file gives its rows in seven passes over the picture:
  // the rows that land are held until the last pass has filled them in.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  // Rows below the area are never used: reading stops above them, unless
  // the file's passes run on below.
  const png_uint_32 used_rows =
      height < static_cast<png_uint_32>(area_height) ? height : static_cast<png_uint_32>(area_height);
  row.resize(row_bytes * (passes > 1 ? used_rows + 1 : 1));
  const auto row_of = [&](png_uint_32 y) {
    return row.data() + (passes > 1 ? std::min(y, used_rows) : 0) * row_bytes;
  };
  for (int pass = 0; pass < passes - 1; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row_of(y), nullptr);
  for (png_uint_32 y = 0; y < used_rows; ++y) {
    png_byte* const bytes = row_of(y);
    png_read_row(png, bytes, nullptr);
    const png_uint_32 n =
        width < static_cast<png_uint_32>(area_width) ? width : static_cast<png_uint_32>(area_width);
    for (png_uint_32 x = 0; x < n; ++x) {
      const png_byte* p = bytes + x * channels;
      // The Targa reader's weights take the bytes in file order: blue, green, red.
      const int value = channels >= 3 ? tga_color_value(p[2], p[1], p[0]) : tga_grey_value(p[0]);
      levels[y * area_width + x] = static_cast<std::int8_t>(tga_level(value));
    }
  }
  if (used_rows == height) png_read_end(png, nullptr);
  return true;
}

bool guarded_levels(png_structp png, png_infop info, std::FILE* f, std::vector<png_byte>& row,
                    std::int8_t* levels, int area_width, int area_height, const PngMessages& said,
                    std::string& error) {
  if (setjmp(png_jmpbuf(png))) {
    error = png_failure(said);
    return false;
  }
  return read_levels_rows(png, info, f, row, levels, area_width, area_height);
}

}  // namespace

bool read_png_levels(std::FILE* f, std::int8_t* levels, int area_width, int area_height, std::string& error) {
  PngMessages png_message;
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &png_message, png_error_fn, png_warning_fn);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) {
    error = "out of memory";
    return false;
  }
  std::vector<png_byte> row;
  return guarded_levels(r.png, r.info, f, row, levels, area_width, area_height, png_message, error);
}

namespace {

// Out of line and on its caller's buffers, as read_levels_rows.
[[gnu::noinline]] bool read_picture_rows(png_structp png, png_infop info, std::FILE* in, PictureSink& sink,
                                         std::vector<png_byte>& bytes, std::vector<std::uint16_t>& row,
                                         std::string& error) {
  png_init_io(png, in);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int color_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  png_set_strip_alpha(png);
  if (bit_depth == 16) png_set_swap(png);  // samples in host order
  // An interlaced file fills the picture in seven passes: it is held
  // whole, within the limit of pictures held in memory.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const bool sixteen = png_get_bit_depth(png, info) == 16;
  PictureShape shape;
  shape.width = static_cast<int>(width);
  shape.height = static_cast<int>(height);
  shape.channels = channels;
  shape.max_value = sixteen ? 65535 : 255;
  shape.top_down = true;
  if (passes > 1 && static_cast<long long>(width) * height > kMaxPicturePixels) {
    error = "interlaced pictures are read whole: at most " + std::to_string(kMaxPicturePixels) + " pixels";
    return false;
  }
  if (!sink.begin(shape, error)) return false;
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  bytes.resize(row_bytes * (passes > 1 ? height : 1));
  row.resize(static_cast<std::size_t>(width) * channels);
  const auto row_of = [&](png_uint_32 y) { return bytes.data() + (passes > 1 ? y : 0) * row_bytes; };
  for (int pass = 0; pass < passes - 1; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row_of(y), nullptr);
  for (png_uint_32 y = 0; y < height; ++y) {
    const png_byte* const b = row_of(y);
    png_read_row(png, row_of(y), nullptr);
    if (sixteen) {
      for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<std::uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    } else {
      for (std::size_t i = 0; i < row.size(); ++i) row[i] = b[i];
    }
    sink.row(static_cast<int>(y), row.data());
  }
  png_read_end(png, nullptr);
  return true;
}

bool guarded_picture(png_structp png, png_infop info, std::FILE* in, PictureSink& sink,
                     std::vector<png_byte>& bytes, std::vector<std::uint16_t>& row, const PngMessages& said,
                     std::string& error) {
  if (setjmp(png_jmpbuf(png))) {
    error = png_failure(said);
    return false;
  }
  return read_picture_rows(png, info, in, sink, bytes, row, error);
}

}  // namespace

bool read_png_picture(std::FILE* in, PictureSink& sink, std::string& error) {
  PngMessages message;
  PngReader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, png_error_fn, png_warning_fn);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) {
    error = "out of memory";
    return false;
  }
  // No chunk a picture needs is anywhere near the limit; a header that
  // claims more is refused before anything is allocated for it.
  set_limits(r.png);
  std::vector<png_byte> bytes;
  std::vector<std::uint16_t> row;
  return guarded_picture(r.png, r.info, in, sink, bytes, row, message, error);
}

}  // namespace formats
