#include "stereo/live_view.h"

#include <cstring>

#include "geometry/geometry.h"
#include "stereo/generator.h"
#include "stereo/random.h"

namespace tessaro {

namespace {

constexpr std::uint32_t kLiveSeed = 1;

// A fixed, well-spread state for the random dots of one output row.
std::uint32_t row_seed(int row) {
  return kLiveSeed ^ (static_cast<std::uint32_t>(row) * 2654435761u);
}

bool reseed_next_row(int row) {
  rds_state = row_seed(row - 1);
  return false;
}

}  // namespace

void live_stereogram(const std::uint8_t* screen, int kindoffset, int invert, int rdsperc, int background,
                     std::uint8_t* out) {
  const std::uint32_t saved = rds_state;
  auto* pic = reinterpret_cast<std::uint8_t(*)[geometry::kScreenWidth]>(out);
  std::memcpy(out, screen, sizeof(RdsPicture));
  rds_state = kLiveSeed;
  paint_frame(pic, background);
  draw_pattern_strip(pic, kindoffset, rdsperc);
  rds_state = row_seed(kLastOutputRow);
  link_rows(pic, invert, reseed_next_row);
  draw_top_band(pic);
  rds_state = saved;
}

}  // namespace tessaro
