/*
 * Converts picture samples to depth codes or to 8-bit RGB. Both read_rgb_image overloads pass an
 * RgbSink to the picture reader, which delivers the shape through begin() and the samples through
 * row(). begin() has to come first, since it sizes the buffer that row() writes into.
 */
#include "rds/picture_input.h"

#include <algorithm>

#include "formats/picture_reader.h"
#include "rds/options.h"

namespace rds {

base::Result<> picture_size_allowed(const formats::PictureShape& s) {
  // Widened before multiplying: 65536 x 65536 would overflow an int.
  const long long pixels = static_cast<long long>(s.width) * s.height;
  if (pixels > kMaxInputPixels)
    return base::Error("the picture is too large (" + std::to_string(s.width) + " x " +
                       std::to_string(s.height) + "): at most " + std::to_string(kMaxInputPixels) +
                       " pixels are read");
  return {};
}

void to_depth_codes(const formats::PictureShape& s, const std::uint16_t* v, std::uint16_t* out) {
  const unsigned unit = s.max_value == 255 ? 257 : 1;  // 255 becomes 65535
  if (s.channels == 1) {
    for (int x = 0; x < s.width; ++x) out[x] = static_cast<std::uint16_t>(v[x] * unit);
    return;
  }
  // The weights sum to 3, so the mean of white is white.
  for (int x = 0; x < s.width; ++x, v += 3) {
    const double mean = (0.7 * v[0] + 1.2 * v[1] + 1.1 * v[2]) * unit / 3.0;
    // Adding 0.5 makes the truncating cast round to nearest. Pure green in 8 bits gives 1.2 * 255
    // * 257 / 3 = 26214; white reaches 65535.5 and is capped at 65535.
    out[x] = static_cast<std::uint16_t>(std::min(mean + 0.5, 65535.0));
  }
}

namespace {

class RgbSink : public formats::PictureSink {
 public:
  explicit RgbSink(stereo::RgbImage& i) : i_(i) {}
  base::Result<> begin(const formats::PictureShape& s) override {
    BASE_TRY(picture_size_allowed(s));
    shape_ = s;
    i_.width = s.width;
    i_.height = s.height;
    i_.rgb.assign(static_cast<std::size_t>(s.width) * s.height * 3, 0);
    return {};
  }
  void row(int y, const std::uint16_t* v) override {
    std::uint8_t* out = i_.rgb.data() + static_cast<std::size_t>(y) * shape_.width * 3;
    // Samples of 16 bits go to the nearest of the 8-bit values: 128 gives 65407 / 65535 = 0, and
    // 129 gives 65662 / 65535 = 1.
    const auto to8 = [&](std::uint16_t s) {
      return static_cast<std::uint8_t>(shape_.max_value == 255 ? s : (s * 255u + 32767u) / 65535u);
    };
    for (int x = 0; x < shape_.width; ++x) {
      if (shape_.channels == 1) {
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = to8(v[x]);
      } else {
        for (int c = 0; c < 3; ++c) out[3 * x + c] = to8(v[3 * x + c]);
      }
    }
  }

 private:
  stereo::RgbImage& i_;
  formats::PictureShape shape_;
};

}  // namespace

base::Result<> read_rgb_image(const std::string& path, stereo::RgbImage& image, int threads) {
  RgbSink sink(image);
  return formats::read_picture(path, sink, threads);
}

base::Result<> read_rgb_image(std::FILE* stream, long long size, stereo::RgbImage& image) {
  RgbSink sink(image);
  return formats::read_picture(stream, size, sink);
}

}  // namespace rds
