#include "formats/png_reader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "formats/picture_limits.h"
#include "formats/png_bounds.h"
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
  // Creates libpng's state with what it says going to `said` and every
  // limit set; an Error when there is no memory for it.
  base::Result<> start(PngMessages& said);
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

base::Result<> PngReader::start(PngMessages& said) {
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &said, png_error_fn, png_warning_fn);
  if (png) info = png_create_info_struct(png);
  if (!png || !info) return base::Error("out of memory");
  // No chunk a picture needs is anywhere near the limits; a header that
  // claims more is refused before anything is allocated for it.
  set_limits(png);
  return {};
}

// The file as libpng reads it. Once the last row is in, libpng goes on
// to the end of the image data, and a file may carry any amount of data
// after its rows there (other readers pass it with a warning at most):
// reading stops at the rows' end, after a look at the next few bytes,
// which hold the end of a file without it.
constexpr std::size_t kLookAfterRows = 1024;

struct Source {
  std::FILE* file = nullptr;
  png_uint_32 height = 0;  // 0 until the header is read
  bool interlaced = false;
  long long size = -1;  // of the file, when known
  std::size_t after_rows = 0;
  bool stopped = false;  // at the rows' end: they are all in
};

void read_source(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  const bool rows_done = s->height > 0 && (s->interlaced ? png_get_current_pass_number(png) >= 7
                                                         : png_get_current_row_number(png) >= s->height);
  if (rows_done && (s->after_rows += n) > kLookAfterRows) {
    s->stopped = true;
    png_longjmp(png, 1);
  }
  if (std::fread(out, 1, n, s->file) != n) png_error(png, "Read Error");
}

// After png_read_info: the picture's rows are known.
void know_rows(png_structp png, png_infop info, Source& source) {
  source.height = png_get_image_height(png, info);
  source.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
}

std::string png_failure(const PngMessages& said) {
  if (said.too_large) return picture_too_large();
  return "damaged or truncated PNG file: " + said.error;
}

// What the reading of levels keeps outside the guarded frame: the rows
// held and where they land, so that the last row is laid out even when
// reading stops in the middle of its png_read_row (at the rows' end).
struct LevelRows {
  std::vector<png_byte> bytes;
  std::size_t row_bytes = 0;
  int channels = 0, passes = 1;
  png_uint_32 used_rows = 0, columns = 0;
  std::int8_t* levels = nullptr;
  int area_width = 0;

  png_byte* row(png_uint_32 y) {
    return bytes.data() + (passes > 1 ? std::min(y, used_rows) : 0) * row_bytes;
  }
  void lay_out(png_uint_32 y) {
    const png_byte* b = row(y);
    for (png_uint_32 x = 0; x < columns; ++x) {
      const png_byte* p = b + x * channels;
      // The Targa reader's weights take the bytes in file order: blue, green, red.
      const int value = channels >= 3 ? tga_color_value(p[2], p[1], p[0]) : tga_grey_value(p[0]);
      levels[y * area_width + x] = static_cast<std::int8_t>(tga_level(value));
    }
  }
};

// libpng reports errors by longjmp. The functions that call setjmp hold no
// object with a destructor, and the work they guard is kept out of line
// and uses only buffers their callers own, so a jump leaks nothing and no
// variable it needs can be clobbered.
[[gnu::noinline]] void read_levels_rows(png_structp png, png_infop info, Source& source, LevelRows& r,
                                        int area_height) {
  png_set_read_fn(png, &source, read_source);
  png_read_info(png, info);
  know_rows(png, info, source);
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
  r.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  r.channels = png_get_channels(png, info);
  r.row_bytes = png_get_rowbytes(png, info);
  // Rows below the area are never used: reading stops above them, unless
  // the file's passes run on below.
  r.used_rows = std::min(height, static_cast<png_uint_32>(area_height));
  r.columns = std::min(width, static_cast<png_uint_32>(r.area_width));
  // A small file that claims wide interlaced rows is refused before they are held.
  if (r.passes > 1 && source.size >= 0 &&
      static_cast<double>(r.row_bytes) * (r.used_rows + 1) >
          static_cast<double>(source.size) * static_cast<double>(kMaxInflateRatio))
    png_error(png, "its image data cannot hold so large an interlaced picture");
  r.bytes.resize(r.row_bytes * (r.passes > 1 ? r.used_rows + 1 : 1));
  for (int pass = 0; pass < r.passes - 1; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, r.row(y), nullptr);
  for (png_uint_32 y = 0; y < r.used_rows; ++y) {
    png_read_row(png, r.row(y), nullptr);
    r.lay_out(y);
  }
  if (r.used_rows == height) png_read_end(png, nullptr);
}

base::Result<> guarded_levels(png_structp png, png_infop info, Source& source, LevelRows& r, int area_height,
                              const PngMessages& said) {
  if (setjmp(png_jmpbuf(png))) {
    if (source.stopped) {  // in the last row's png_read_row (its bytes are in), or after it
      r.lay_out(r.used_rows - 1);
      return {};
    }
    return base::Error(png_failure(said));
  }
  read_levels_rows(png, info, source, r, area_height);
  return {};
}

}  // namespace

base::Result<> read_png_levels(std::FILE* f, std::int8_t* levels, int area_width, int area_height) {
  PngMessages png_message;
  PngReader reader;
  BASE_TRY(reader.start(png_message));
  Source source;
  source.file = f;
  const long at = std::ftell(f);
  if (at >= 0 && std::fseek(f, 0, SEEK_END) == 0) source.size = std::ftell(f);
  if (at < 0 || std::fseek(f, at, SEEK_SET) != 0) source.size = -1;
  LevelRows rows;
  rows.levels = levels;
  rows.area_width = area_width;
  return guarded_levels(reader.png, reader.info, source, rows, area_height, png_message);
}

namespace {

// The rows held (one, or the whole picture of an interlaced file) and
// how they are handed over, outside the guarded frame as LevelRows.
struct PictureRows {
  std::vector<png_byte> bytes;
  std::vector<std::uint16_t> samples;
  std::size_t row_bytes = 0;
  int passes = 1;
  png_uint_32 height = 0;
  bool sixteen = false;

  png_byte* row(png_uint_32 y) { return bytes.data() + (passes > 1 ? y : 0) * row_bytes; }
  png_uint_32 handed = 0;              // rows handed over
  std::optional<base::Error> refusal;  // why the picture was refused before its rows

  void hand_over(png_uint_32 y, PictureSink& sink) {
    handed = y + 1;
    const png_byte* b = row(y);
    if (sixteen) {
      for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    } else {
      for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = b[i];
    }
    sink.row(static_cast<int>(y), samples.data());
  }
};

// Out of line and on its caller's buffers, as read_levels_rows.
// False when the picture is refused (then `r.refusal` says why).
[[gnu::noinline]] bool read_picture_rows(png_structp png, png_infop info, Source& source, PictureSink& sink,
                                         PictureRows& r, long long file_size) {
  png_set_read_fn(png, &source, read_source);
  png_read_info(png, info);
  know_rows(png, info, source);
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
  r.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  r.sixteen = png_get_bit_depth(png, info) == 16;
  PictureShape shape;
  shape.width = static_cast<int>(width);
  shape.height = static_cast<int>(height);
  shape.channels = channels;
  shape.max_value = r.sixteen ? 65535 : 255;
  shape.top_down = true;
  if (r.passes > 1 && static_cast<long long>(width) * height > kMaxPicturePixels) {
    r.refusal = base::Error("interlaced pictures are read whole: at most " +
                            std::to_string(kMaxPicturePixels) + " pixels");
    return false;
  }
  // A small file that claims a huge interlaced picture is refused before it is held.
  if (r.passes > 1 && file_size >= 0 &&
      static_cast<double>(png_get_rowbytes(png, info)) * height >
          static_cast<double>(file_size) * static_cast<double>(kMaxInflateRatio)) {
    r.refusal = base::Error(png_cannot_hold(file_size, width, height));
    return false;
  }
  if (auto begun = sink.begin(shape); !begun) {
    r.refusal = begun.error();
    return false;
  }
  r.height = height;
  r.row_bytes = png_get_rowbytes(png, info);
  r.bytes.resize(r.row_bytes * (r.passes > 1 ? height : 1));
  r.samples.resize(static_cast<std::size_t>(width) * channels);
  for (int pass = 0; pass < r.passes - 1; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, r.row(y), nullptr);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, r.row(y), nullptr);
    r.hand_over(y, sink);
  }
  png_read_end(png, nullptr);
  return true;
}

base::Result<> guarded_picture(png_structp png, png_infop info, Source& source, PictureSink& sink,
                               PictureRows& r, long long file_size, const PngMessages& said) {
  if (setjmp(png_jmpbuf(png))) {
    if (source.stopped) {  // in the last row's png_read_row (its bytes are in), or after it
      if (r.handed < r.height) r.hand_over(r.height - 1, sink);
      return {};
    }
    return base::Error(png_failure(said));
  }
  if (!read_picture_rows(png, info, source, sink, r, file_size)) return *r.refusal;
  return {};
}

}  // namespace

base::Result<> read_png_picture(std::FILE* in, PictureSink& sink, long long file_size) {
  PngMessages message;
  PngReader r;
  BASE_TRY(r.start(message));
  Source source;
  source.file = in;
  PictureRows rows;
  return guarded_picture(r.png, r.info, source, sink, rows, file_size, message);
}

}  // namespace formats
