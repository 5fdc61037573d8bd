// What every level reader's fuzz target checks of the drawing area.
#pragma once

#include <cstdint>

#include "geometry/geometry.h"

namespace fuzzcheck {

constexpr int kW = geometry::kAreaWidth, kH = geometry::kAreaHeight;

// Every cell -1 (untouched) or a level 0..15. Not instrumented: the
// fuzzer would otherwise trace a comparison per cell of every input.
__attribute__((no_sanitize("coverage"), noinline)) inline bool levels_in_range(const std::int8_t* cells,
                                                                               int n) {
  for (int i = 0; i < n; ++i)
    if (cells[i] < -1 || cells[i] > 15) return false;
  return true;
}

}  // namespace fuzzcheck
