/*
 * Copies the picture into out and runs the generator on it in place, using the two step hooks to
 * reseed the random state before each row is linked.
 */
#include "stereo/live_view.h"

#include <cstring>

#include "geometry/geometry.h"
#include "stereo/generator.h"

namespace tessaro {

namespace {

constexpr std::uint32_t kLiveSeed = 1;

// A fixed, well-spread state for the random dots of one output row.
std::uint32_t row_seed(int row) {
  return kLiveSeed ^ (static_cast<std::uint32_t>(row) * 2654435761u);
}

}  // namespace

void live_stereogram(const std::uint8_t* screen, int kindoffset, int invert, int rdsperc, int background,
                     std::uint8_t* out) {
  auto* pic = reinterpret_cast<std::uint8_t(*)[geometry::kScreenWidth]>(out);
  std::memcpy(out, screen, sizeof(RdsPicture));
  std::uint32_t random = kLiveSeed;
  StereogramSteps steps;
  steps.before_linking = [&] { random = row_seed(kLastOutputRow); };
  steps.after_row = [&](int row) {
    // Linking goes from row 479 upwards, so once row 479 is done this sets the state for row 478.
    random = row_seed(row - 1);
    return false;
  };
  compute_stereogram(pic, {kindoffset, invert, rdsperc, background}, random, steps);
}

}  // namespace tessaro
