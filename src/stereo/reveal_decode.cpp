// The matcher: for every pixel, the separation at which the pixel pair
// around it matches best, summed over a small window of rows and columns.
//
// Separations are tried one after another over a band of rows, and each
// pixel keeps only its four best costs so far (with the costs either side
// of the best): enough to tell the best from the best unrelated one, in
// memory that does not grow with the range.
#include "stereo/reveal_decode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace stereo::detail {

namespace {

constexpr int kHalfWindow = 3;  // 7 columns ...
constexpr int kRows = 3;        // ... by 3 rows
// A cost of a window with a pair outside the picture: never a match.
// Real costs stay far below it (21 pixels of at most 765).
constexpr std::uint16_t kNoMatch = 0xFFFF;
static_assert(kRows * (2 * kHalfWindow + 1) * 765 < kNoMatch);
constexpr int kCandidates = 4;

// A pixel's best costs so far, smallest first (an equal cost keeps the
// earlier separation first), and the costs next to the best one.
struct Candidates {
  std::uint16_t cost[kCandidates];
  std::uint16_t index[kCandidates];
  std::uint16_t previous;     // cost at the separation tried last
  std::uint16_t before_best;  // cost one separation below the best
  std::uint16_t after_best;   // ... and one above
};

inline void consider(Candidates& c, std::uint16_t cost, int k) {
  if (k == c.index[0] + 1) c.after_best = cost;
  if (cost < c.cost[kCandidates - 1]) {
    int i = kCandidates - 1;
    while (i > 0 && c.cost[i - 1] > cost) {
      c.cost[i] = c.cost[i - 1];
      c.index[i] = c.index[i - 1];
      --i;
    }
    c.cost[i] = cost;
    c.index[i] = static_cast<std::uint16_t>(k);
    if (i == 0) {
      c.before_best = k > 0 ? c.previous : kNoMatch;
      c.after_best = kNoMatch;
    }
  }
  c.previous = cost;
}

}  // namespace

DecodedRows decode_rows(const RgbImage& img, int lo, int hi, int y0, int y1, float* out,
                        std::uint8_t* clear) {
  DecodedRows result;
  const int w = img.width, h = img.height;
  const int count = hi - lo + 1;
  if (clear != nullptr) std::fill(clear, clear + static_cast<std::size_t>(std::max(0, y1 - y0)) * w, 0);
  if (count <= 0 || y1 <= y0) {
    std::fill(out, out + static_cast<std::size_t>(y1 - y0) * w, 0.0f);
    return result;
  }
  const int band = band_rows(w);
  std::vector<std::uint16_t> sums(static_cast<std::size_t>(band + 2) * w);
  std::vector<std::uint16_t> total(static_cast<std::size_t>(w));
  const std::vector<std::uint16_t> zeros(static_cast<std::size_t>(w), 0);
  std::vector<Candidates> cand(static_cast<std::size_t>(band) * w);

  // The 7-column cost along row y at separation s. The pairs inside the
  // picture are those of x in [xa, xb): their bytes differ byte by byte
  // over one stretch of the row, and windows reaching past it cost
  // kNoMatch.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * 3);
  std::vector<std::uint32_t> prefix(static_cast<std::size_t>(w) + 1);
  const auto row_sums = [&](int y, int s, std::uint16_t* dst) {
    const std::uint8_t* row = img.rgb.data() + static_cast<std::size_t>(y) * w * 3;
    const int half = s >> 1;
    const int xa = half, xb = std::max(xa, w - s + half);
    const std::uint8_t* p = row + 3 * (xa - half);
    const std::uint8_t* q = p + 3 * s;
    const int n = 3 * (xb - xa);
    for (int j = 0; j < n; ++j) {
      const int d = p[j] - q[j];
      bytes[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(d < 0 ? -d : d);
    }
    prefix[0] = 0;
    for (int i = 0; i < xb - xa; ++i) {
      const std::uint8_t* d = bytes.data() + 3 * i;
      prefix[static_cast<std::size_t>(i) + 1] = prefix[static_cast<std::size_t>(i)] + d[0] + d[1] + d[2];
    }
    const int first = xa + kHalfWindow, last = xb - 1 - kHalfWindow;  // whole windows
    for (int x = 0; x < std::min(w, first); ++x) dst[x] = kNoMatch;
    for (int x = std::max(0, first); x <= last; ++x) {
      const int end = x - xa + kHalfWindow + 1, begin = x - xa - kHalfWindow;
      dst[x] = static_cast<std::uint16_t>(prefix[static_cast<std::size_t>(end)] -
                                          prefix[static_cast<std::size_t>(begin)]);
    }
    for (int x = std::max({0, first, last + 1}); x < w; ++x) dst[x] = kNoMatch;
  };

  for (int b0 = y0; b0 < y1; b0 += band) {
    const int n = std::min(band, y1 - b0);
    const int r0 = std::max(0, b0 - 1), r1 = std::min(h - 1, b0 + n);  // rows read
    for (Candidates& c : cand) {
      std::fill(std::begin(c.cost), std::end(c.cost), kNoMatch);
      std::fill(std::begin(c.index), std::end(c.index), std::uint16_t{0xFFFF});
      c.previous = c.before_best = c.after_best = kNoMatch;
    }
    for (int k = 0; k < count; ++k) {
      for (int r = r0; r <= r1; ++r) row_sums(r, lo + k, sums.data() + static_cast<std::size_t>(r - r0) * w);
      for (int i = 0; i < n; ++i) {
        const int y = b0 + i;
        // Three rows' costs (two at the top and bottom of the picture); a
        // spoilt window costs kNoMatch or more, and stays kNoMatch.
        const std::uint16_t* above =
            y > 0 ? sums.data() + static_cast<std::size_t>(y - 1 - r0) * w : zeros.data();
        const std::uint16_t* here = sums.data() + static_cast<std::size_t>(y - r0) * w;
        const std::uint16_t* below =
            y + 1 < h ? sums.data() + static_cast<std::size_t>(y + 1 - r0) * w : zeros.data();
        for (int x = 0; x < w; ++x) {
          const std::uint32_t t = std::uint32_t{above[x]} + here[x] + below[x];
          total[static_cast<std::size_t>(x)] =
              static_cast<std::uint16_t>(std::min<std::uint32_t>(t, kNoMatch));
        }
        // Shiftable windows: the best of the window centred on the pixel
        // and the two beside it, so that a pixel next to a change of
        // separation still has a window wholly on its own side.
        Candidates* c = cand.data() + static_cast<std::size_t>(i) * w;
        for (int x = 0; x < w; ++x) {
          const std::uint16_t m =
              std::min({total[static_cast<std::size_t>(x)],
                        total[static_cast<std::size_t>(std::max(0, x - kHalfWindow))],
                        total[static_cast<std::size_t>(std::min(w - 1, x + kHalfWindow))]});
          consider(c[x], m, k);
        }
      }
    }
    // Near the left and right borders the pairs of the larger separations
    // leave the picture and only the smaller ones could win: such pixels
    // are left undecided rather than decided wrongly.
    const int first = hi >> 1, last = w - 1 - (hi - (hi >> 1));
    result.pixels += static_cast<long long>(n) * std::max(0, last - first + 1);
    for (int i = 0; i < n; ++i) {
      float* o = out + static_cast<std::size_t>(b0 - y0 + i) * w;
      const Candidates* c = cand.data() + static_cast<std::size_t>(i) * w;
      for (int x = 0; x < w; ++x) {
        const Candidates& p = c[x];
        o[x] = 0;
        if (x < first || x > last) continue;
        const std::uint16_t c1 = p.cost[0];
        if (c1 == kNoMatch) continue;
        const int best = p.index[0];
        // The best match must beat every separation not next to it, else
        // the window is too plain (or too repetitive) to tell.
        int c2 = kNoMatch + 1;
        for (int j = 1; j < kCandidates; ++j) {
          if (std::abs(p.index[j] - best) > 1) {
            c2 = p.cost[j];
            break;
          }
        }
        if (c1 >= c2) continue;
        // Clear: a cost under two thirds of the best unrelated one. A
        // separation between whole pixels (oversampled pictures have
        // them) costs about half of a wrong one at the whole pixels beside
        // it, where a whole one costs next to nothing.
        if (3 * c1 < 2 * c2) ++result.clear;
        if (clear != nullptr && 2 * c1 < c2) clear[o - out + x] = 1;
        double s = lo + best;
        const double a = p.before_best, cc = p.after_best;
        if (best > 0 && best + 1 < count && a < kNoMatch && cc < kNoMatch) {
          const double den = a - 2.0 * c1 + cc;
          if (den > 0) s += std::clamp(0.5 * (a - cc) / den, -0.5, 0.5);
        }
        o[x] = static_cast<float>(s);
      }
    }
  }
  return result;
}

}  // namespace stereo::detail
