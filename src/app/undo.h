// The picture's history for undo and redo. A step is the change one
// command made to the drawing area: the XOR of the levels before and after
// over the bounding box of the changed pixels, two pixels a byte, run-length
// coded. The same step undoes and redoes the change, so a step costs at
// most 572 x 465 / 2 bytes (about 130 KiB) and usually far less.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "geometry/geometry.h"

namespace tessaro {

class UndoHistory {
 public:
  // Older steps are dropped beyond either limit. The largest step is
  // under 136,000 bytes, so the byte limit always leaves at least 100.
  static constexpr std::size_t kMaxSteps = 1000;
  static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;

  // A rectangle of the drawing area (0,0 is its top-left pixel).
  struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
  };

  // Starts anew from `area` (geometry::kAreaWidth x geometry::kAreaHeight levels, row-major, rows
  // `stride` bytes apart): no steps.
  void reset(const std::uint8_t* area, int stride = geometry::kAreaWidth);
  bool started() const { return !current_.empty(); }

  // Records how `area` differs from the picture last known as one step,
  // dropping what could be redone. False when nothing changed.
  bool record(const std::uint8_t* area, int stride = geometry::kAreaWidth);

  // Steps back (forth): current() is then the earlier (later) picture,
  // differing from the one before only inside the rectangle returned.
  std::optional<Rect> undo();
  std::optional<Rect> redo();

  const std::uint8_t* current() const { return current_.data(); }
  std::size_t undo_steps() const { return done_.size(); }
  std::size_t redo_steps() const { return undone_.size(); }
  std::size_t bytes() const { return bytes_; }  // of all steps kept

 private:
  struct Step {
    Rect rect;
    std::vector<std::uint8_t> data;  // the packed XOR, run-length coded
  };
  void apply(const Step& step);
  void trim();

  std::vector<std::uint8_t> current_;
  std::deque<Step> done_;
  std::vector<Step> undone_;
  std::size_t bytes_ = 0;
};

}  // namespace tessaro
