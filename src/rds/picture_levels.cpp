#include "rds/picture_levels.h"

#include <algorithm>

#include "formats/netpbm_reader.h"
#include "formats/targa_level_reader.h"
#include "formats/targa_reader.h"

namespace rds {

namespace {

class LevelSink : public formats::PictureSink {
 public:
  LevelSink(std::int8_t* levels, int width, int height) : levels_(levels), width_(width), height_(height) {}
  bool begin(const formats::PictureShape& s, std::string&) override {
    shape_ = s;
    return true;
  }
  void row(int y, const std::uint16_t* v) override {
    if (y >= height_) return;
    std::int8_t* out = levels_ + static_cast<long>(y) * width_;
    const int n = std::min(shape_.width, width_);
    for (int x = 0; x < n; ++x) {
      // The reader's weights take the bytes in file order: blue, green, red.
      const int shift = shape_.max_value > 255 ? 8 : 0;  // the high byte, as for PNG
      const int value =
          shape_.channels == 1
              ? formats::tga_grey_value(v[x] >> shift)
              : formats::tga_color_value(v[3 * x + 2] >> shift, v[3 * x + 1] >> shift, v[3 * x] >> shift);
      out[x] = static_cast<std::int8_t>(formats::tga_level(value));
    }
  }

 private:
  std::int8_t* levels_;
  int width_, height_;
  formats::PictureShape shape_;
};

}  // namespace

bool read_picture_levels(std::FILE* f, long long file_size, std::int8_t* levels, int width, int height,
                         std::string& error) {
  LevelSink sink(levels, width, height);
  unsigned char head[3] = {0, 0, 0};
  const std::size_t got = std::fread(head, 1, 3, f);
  std::rewind(f);
  // Netpbm pictures, as pamstereogram users have them, by the rule of PNG
  // files: 16-bit samples count by their high byte.
  if (formats::looks_like_netpbm(head, got)) return formats::read_netpbm_picture(f, file_size, sink, error);
  return formats::read_targa_picture(f, file_size, sink, error);
}

}  // namespace rds
