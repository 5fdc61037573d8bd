// Pictures decoded row by row for the batch command: the reader says the
// size first, so that the receiver can refuse it before anything is
// allocated, then hands over the rows one at a time.
#pragma once

#include <cstdint>

#include "base/result.h"

namespace formats {

struct PictureShape {
  int width = 0;
  int height = 0;
  int channels = 0;       // 1 grey, 3 red, green, blue
  int max_value = 255;    // 255 for 8-bit samples, 65535 for 16-bit ones
  bool top_down = false;  // the rows come top row first, in order
};

class PictureSink {
 public:
  virtual ~PictureSink() = default;
  // Called once, after the file's own checks and before any row. An Error
  // refuses the picture, with a one-line reason.
  virtual base::Result<> begin(const PictureShape& shape) = 0;
  // Row y (0 is the top) as width * channels samples 0..max_value. Rows
  // come in file order, which may be bottom first, one at a time, but
  // perhaps from another thread than the one that started the reading.
  virtual void row(int y, const std::uint16_t* samples) = 0;
  // Where the reader may put row y's samples itself, to spare a copy (it
  // then passes the same pointer to row()); null for the reader's own
  // buffer. Asked once for each row, in order and before row(), at most
  // kTargetsAhead rows ahead of it: a reader that makes several rows at
  // once asks for all of them first.
  static constexpr int kTargetsAhead = 16;
  virtual std::uint16_t* row_target(int /*y*/) { return nullptr; }
};

}  // namespace formats
