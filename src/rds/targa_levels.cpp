/*
 * Decodes a Targa picture into the caller's width x height array of signed 8-bit levels: the targa
 * reader pushes the picture's shape and then its rows into a LevelSink, which converts and clips
 * them.
 */
#include "rds/targa_levels.h"

#include <algorithm>

#include "targa/reader.h"
#include "targa/rle_reader.h"

namespace rds {

namespace {

class LevelSink : public targa::PictureSink {
 public:
  LevelSink(std::int8_t* levels, int width, int height) : levels_(levels), width_(width), height_(height) {}
  bool begin(const targa::PictureShape& s, std::string&) override {
    shape_ = s;
    return true;
  }
  void row(int y, const std::uint16_t* v) override {
    // Rows beyond the caller's array are dropped.
    if (y >= height_) return;
    std::int8_t* out = levels_ + static_cast<long>(y) * width_;
    // A 300-pixel row fills 256 columns and loses the rest; a 200-pixel row leaves columns 200 to
    // 255 as the caller set them.
    const int n = std::min(shape_.width, width_);
    for (int x = 0; x < n; ++x) {
      // The reader's weights take the bytes in file order: blue, green, red.
      const int value = shape_.channels == 1 ? tessaro::tga_grey_value(v[x])
                                             : tessaro::tga_color_value(v[3 * x + 2], v[3 * x + 1], v[3 * x]);
      out[x] = static_cast<std::int8_t>(tessaro::tga_level(value));
    }
  }

 private:
  // Borrowed from the caller; must hold width_ * height_ entries.
  std::int8_t* levels_;
  int width_, height_;
  targa::PictureShape shape_;
};

}  // namespace

bool read_any_targa_levels(std::FILE* f, long long file_size, std::int8_t* levels, int width, int height,
                           std::string& error) {
  LevelSink sink(levels, width, height);
  return targa::read_targa_picture(f, file_size, sink, error);
}

}  // namespace rds
