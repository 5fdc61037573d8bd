// The separation range of a stereogram nobody described: the distances at
// which runs of pixels repeat along the rows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "stereo/free_generator.h"
#include "stereo/reveal_decode.h"

namespace stereo {

namespace {

// Whether pixels a and b look alike (a little filtering allowed).
inline bool alike(const std::uint8_t* a, const std::uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 12;
}

}  // namespace

Separations reveal_range(const RgbImage& img, const RevealParams& p) {
  if (p.max_separation > 0)
    return {p.max_separation, p.min_separation > 0 ? p.min_separation : p.max_separation / 2};
  const int w = img.width, h = img.height;
  if (w < 8 || h < 1 || img.rgb.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3)
    return {0, 0};
  // Share of places, on up to 64 rows, where 4 pixels in a row repeat at s.
  const int top = w / 2;
  const int run = 4;
  std::vector<double> share(static_cast<std::size_t>(top) + 1, 0.0);
  const int rows = std::min(h, 64);
  for (int k = 0; k < rows; ++k) {
    const int y = static_cast<int>((k + 0.5) * h / rows);
    const std::uint8_t* row = img.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
    for (int s = 2; s <= top; ++s) {
      int hits = 0, length = 0;
      for (int x = 0; x + s < w; ++x) {
        length = alike(row + 3 * x, row + 3 * (x + s)) ? length + 1 : 0;
        if (length >= run) ++hits;
      }
      share[static_cast<std::size_t>(s)] += static_cast<double>(hits) / (w - s);
    }
  }
  // The strongest repeat, taking the shortest of near-equal ones (a repeat
  // at s also repeats at 2s).
  double best = 0;
  for (int s = 4; s <= top; ++s) best = std::max(best, share[static_cast<std::size_t>(s)]);
  if (best <= 0) return {0, 0};
  int peak = 4;
  while (share[static_cast<std::size_t>(peak)] < 0.9 * best) ++peak;
  // Decode a few rows over the plausible range around it and take the
  // separations found, leaving out the odd stray match.
  const int lo = std::max(2, peak / 2 + 1), hi = std::min(w - 1, peak * 3 / 2);
  std::vector<float> found;
  std::vector<float> row(static_cast<std::size_t>(w));
  const auto inner_lo = static_cast<float>(lo + 1), inner_hi = static_cast<float>(hi - 1);
  for (int k = 0; k < rows; k += std::max(1, rows / 16)) {
    const int y = static_cast<int>((k + 0.5) * h / rows);
    detail::decode_rows(img, lo, hi, y, y + 1, row.data());
    // Only where every separation tried has both pixels in the picture,
    // and not at the ends of the range, where strays gather.
    for (int x = hi / 2 + 1; x < w - hi / 2 - 1; ++x) {
      const float s = row[static_cast<std::size_t>(x)];
      if (s > inner_lo && s < inner_hi) found.push_back(s);
    }
  }
  if (found.size() < 16) return {0, 0};
  // Stray matches spread thinly over the range; the scene's separations
  // gather: the ends are the outermost whole separations found often.
  std::vector<int> count(static_cast<std::size_t>(hi) + 2, 0);
  for (float s : found) ++count[static_cast<std::size_t>(std::lround(s))];
  const int enough = std::max<int>(3, static_cast<int>(found.size() / 500));
  int near = hi, far = lo;
  for (int s = lo; s <= hi; ++s) {
    if (count[static_cast<std::size_t>(s)] < enough) continue;
    near = std::min(near, s);
    far = std::max(far, s);
  }
  if (far < near) return {0, 0};
  if (near == far) near = std::max(1, far - 1);
  return {static_cast<double>(far), static_cast<double>(near)};
}

}  // namespace stereo
