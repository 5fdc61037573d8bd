/*
 * Decodes a PNG from an already open stream with libpng and passes it to a PictureSink. The header
 * is read first; transforms then reduce the picture to grey or RGB samples of 8 or 16 bits, and
 * the sink gets the shape through begin before row 0 arrives. A libpng error jumps back to the
 * setjmp point, which turns it into a false return with the message in `error`. The stream stays
 * open for the caller.
 */
#include <png.h>

#include <csetjmp>
#include <vector>

#include "targa/picture_reader.h"

namespace targa {

namespace {

void on_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  // libpng does not allow an error handler to return, so control leaves through the jump buffer.
  png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
};

}  // namespace

bool read_png_picture(std::FILE* in, PictureSink& sink, std::string& error) {
  std::string message;
  ReadStruct r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, on_error, on_warning);
  if (r.png) r.info = png_create_info_struct(r.png);
  if (!r.png || !r.info) {
    error = "out of memory";
    return false;
  }
  // No chunk a picture needs is anywhere near this large; a header that
  // claims more is refused before anything is allocated for it.
  png_set_chunk_malloc_max(r.png, 8u << 20);
  // Both buffers are declared ahead of setjmp, so a jump back does not bypass their destructors.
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
  shape.max_value = sixteen ? 65535 : 255;
  if (width > 0x7FFFFFF || height > 0x7FFFFFF) {
    error = "the picture is too large";
    return false;
  }
  if (!sink.begin(shape, error)) return false;
  bytes.resize(png_get_rowbytes(r.png, r.info));
  row.resize(static_cast<std::size_t>(width) * channels);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(r.png, bytes.data(), nullptr);
    // After the swap the low byte comes first: a sample stored as 12 34 (hex) arrives as 34 12,
    // and 0x34 | 0x12 << 8 gives 0x1234.
    if (sixteen) {
      for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    } else {
      for (std::size_t i = 0; i < row.size(); ++i) row[i] = bytes[i];
    }
    sink.row(static_cast<int>(y), row.data());
  }
  png_read_end(r.png, nullptr);
  return true;
}

}  // namespace targa
