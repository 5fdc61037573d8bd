// The matcher: for every pixel, the separation at which the pixel pair
// around it matches best, summed over a small window of rows and columns.
#include "stereo/reveal_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace stereo::detail {

namespace {

constexpr int kHalfWindow = 3;               // 7 columns ...
constexpr int kRows = 3;                     // ... by 3 rows
constexpr std::uint32_t kNoPair = 1u << 20;  // a window that leaves the picture

}  // namespace

void decode_rows(const RgbImage& img, int lo, int hi, int y0, int y1, float* out) {
  const int w = img.width, h = img.height;
  const int count = hi - lo + 1;
  // Window sums along the row, for the last kRows rows, per separation.
  std::vector<std::uint32_t> ring(static_cast<std::size_t>(kRows) * count * w);
  std::vector<std::uint32_t> diff(static_cast<std::size_t>(w));
  std::vector<std::uint32_t> total(static_cast<std::size_t>(count) * w), shifted(total.size());
  const auto row_sums = [&](int y, std::uint32_t* dst) {
    const std::uint8_t* row = img.rgb.data() + static_cast<std::size_t>(y) * w * 3;
    for (int k = 0; k < count; ++k) {
      const int s = lo + k;
      const int half = s >> 1;
      for (int x = 0; x < w; ++x) {
        const int l = x - half, r = l + s;
        if (l < 0 || r >= w) {
          diff[static_cast<std::size_t>(x)] = kNoPair;
          continue;
        }
        const std::uint8_t* a = row + 3 * l;
        const std::uint8_t* b = row + 3 * r;
        diff[static_cast<std::size_t>(x)] =
            static_cast<std::uint32_t>(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]));
      }
      std::uint32_t* d = dst + static_cast<std::size_t>(k) * w;
      for (int x = 0; x < w; ++x) {
        std::uint32_t sum = 0;
        for (int j = std::max(0, x - kHalfWindow); j <= std::min(w - 1, x + kHalfWindow); ++j)
          sum += diff[static_cast<std::size_t>(j)];
        d[x] = sum;
      }
    }
  };
  const std::size_t plane = static_cast<std::size_t>(count) * w;
  for (int y = std::max(0, y0 - 1); y < std::min(h, y0 + 1); ++y)
    row_sums(y, ring.data() + static_cast<std::size_t>(y % kRows) * plane);
  for (int y = y0; y < y1; ++y) {
    if (y + 1 < h) row_sums(y + 1, ring.data() + static_cast<std::size_t>((y + 1) % kRows) * plane);
    std::fill(total.begin(), total.end(), 0u);
    for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy) {
      const std::uint32_t* src = ring.data() + static_cast<std::size_t>(yy % kRows) * plane;
      for (std::size_t i = 0; i < plane; ++i) total[i] += src[i];
    }
    // Shiftable windows: the best of the window centred on the pixel and
    // the two beside it, so that a pixel next to a change of separation
    // still has a window wholly on its own side.
    for (int k = 0; k < count; ++k) {
      const std::uint32_t* t = total.data() + static_cast<std::size_t>(k) * w;
      std::uint32_t* m = shifted.data() + static_cast<std::size_t>(k) * w;
      for (int x = 0; x < w; ++x) {
        const std::uint32_t a = t[std::max(0, x - kHalfWindow)], b = t[std::min(w - 1, x + kHalfWindow)];
        m[x] = std::min(t[x], std::min(a, b));
      }
    }
    float* o = out + static_cast<std::size_t>(y - y0) * w;
    for (int x = 0; x < w; ++x) {
      int best = -1;
      std::uint32_t c1 = kNoPair;
      for (int k = 0; k < count; ++k) {
        const std::uint32_t c = shifted[static_cast<std::size_t>(k) * w + x];
        if (c < c1) {
          c1 = c;
          best = k;
        }
      }
      o[x] = 0;
      if (best < 0) continue;
      // The best match must beat every separation not next to it, else the
      // window is too plain (or too repetitive) to tell.
      std::uint32_t c2 = kNoPair * kRows * (2 * kHalfWindow + 1);
      for (int k = 0; k < count; ++k) {
        if (k >= best - 1 && k <= best + 1) continue;
        c2 = std::min(c2, shifted[static_cast<std::size_t>(k) * w + x]);
      }
      if (c1 >= c2 || c1 >= kNoPair) continue;
      double s = lo + best;
      if (best > 0 && best + 1 < count) {
        const double a = shifted[static_cast<std::size_t>(best - 1) * w + x];
        const double b = c1;
        const double c = shifted[static_cast<std::size_t>(best + 1) * w + x];
        const double den = a - 2 * b + c;
        if (den > 0 && a < kNoPair && c < kNoPair) s += std::clamp(0.5 * (a - c) / den, -0.5, 0.5);
      }
      o[x] = static_cast<float>(s);
    }
  }
}

}  // namespace stereo::detail
