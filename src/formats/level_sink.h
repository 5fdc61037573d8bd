// Pictures of any layout as the program's depth levels: a PictureSink
// that paints each row's levels into a buffer by the rule of LOAD IMAGE's
// Targa files, so that the same picture in another format paints the same
// levels.
#pragma once

#include <cstdint>

#include "formats/picture_sink.h"

namespace formats {

// Paints from the top-left cell of `levels` (width x height cells, row
// after row); what lies outside is cut off, cells it does not reach keep
// their value. Grey counts by its value, colour by the Targa reader's
// weighted mean (tga_color_value), both over 16; 16-bit samples by their
// high byte, as for PNG files.
class LevelSink : public PictureSink {
 public:
  LevelSink(std::int8_t* levels, int width, int height) : levels_(levels), width_(width), height_(height) {}
  base::Result<> begin(const PictureShape& s) override;
  void row(int y, const std::uint16_t* samples) override;

 private:
  std::int8_t* levels_;
  int width_, height_;
  PictureShape shape_;
};

}  // namespace formats
