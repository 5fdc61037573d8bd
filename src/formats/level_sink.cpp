#include "formats/level_sink.h"

#include <algorithm>

#include "formats/targa_level_reader.h"

namespace formats {

base::Result<> LevelSink::begin(const PictureShape& s) {
  shape_ = s;
  return {};
}

void LevelSink::row(int y, const std::uint16_t* v) {
  if (y >= height_) return;
  std::int8_t* out = levels_ + static_cast<long>(y) * width_;
  const int n = std::min(shape_.width, width_);
  const int shift = shape_.max_value > 255 ? 8 : 0;  // the high byte
  for (int x = 0; x < n; ++x) {
    // The reader's weights take the bytes in file order: blue, green, red.
    const int value = shape_.channels == 1
                          ? tga_grey_value(v[x] >> shift)
                          : tga_color_value(v[3 * x + 2] >> shift, v[3 * x + 1] >> shift, v[3 * x] >> shift);
    out[x] = static_cast<std::int8_t>(tga_level(value));
  }
}

}  // namespace formats
