// A picture's levels as the 8-bit grey Targa picture that paints them
// (level L as the grey value 16 L, which the Targa reader reads back as
// L), built in memory as the rows come: what LOAD IMAGE is handed for a
// file that is not a Targa file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/png_fallback.h"
#include "formats/level_sink.h"
#include "formats/targa_header.h"

namespace tessaro {

class TargaOfLevels : public formats::PictureSink {
 public:
  base::Result<> begin(const formats::PictureShape& s) override {
    // Every level is held at once: a picture beyond the limit is refused.
    if (static_cast<long long>(s.width) * s.height > kMaxPngPixels) return base::Error("too many pixels");
    file.assign(
        formats::kTgaHeaderSize + static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), 0);
    formats::encode_tga_header(formats::make_tga_header(formats::kTgaTypeGrey, s.width, s.height),
                               file.data());
    width_ = s.width;
    levels_.emplace(reinterpret_cast<std::int8_t*>(file.data() + formats::kTgaHeaderSize), s.width, s.height);
    return levels_->begin(s);
  }
  void row(int y, const std::uint16_t* samples) override {
    levels_->row(y, samples);
    std::uint8_t* out = file.data() + formats::kTgaHeaderSize + static_cast<std::size_t>(y) * width_;
    for (int x = 0; x < width_; ++x) out[x] = static_cast<std::uint8_t>(out[x] * 16);
  }
  std::vector<std::uint8_t> file;

 private:
  int width_ = 0;
  std::optional<formats::LevelSink> levels_;
};

}  // namespace tessaro
