// The separation range of a stereogram nobody described: the distances at
// which runs of pixels repeat along the rows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "stereo/reveal.h"
#include "stereo/reveal_decode.h"

namespace stereo {

namespace {

// Whether pixels a and b look alike (a little filtering allowed).
inline bool alike(const std::uint8_t* a, const std::uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 12;
}

// How far pixel x of `row` lies, summed over its bytes and doubled, from
// what pixel y would read shifted by up to half a pixel either way (its
// value or on the way to a neighbour's).
inline int distance_between(const std::uint8_t* row, int w, int x, int y) {
  const std::uint8_t* a = row + 3 * x;
  const std::uint8_t* b = row + 3 * y;
  const std::uint8_t* left = row + 3 * std::max(0, y - 1);
  const std::uint8_t* right = row + 3 * std::min(w - 1, y + 1);
  int d = 0;
  for (int c = 0; c < 3; ++c) {
    const int v = 2 * a[c], l = b[c] + left[c], m = 2 * b[c], r = b[c] + right[c];
    const int lo = std::min({l, m, r}), hi = std::max({l, m, r});
    d += std::max({0, v - hi, lo - v});
  }
  return d;
}

// Whether pixels x and x + s look alike allowing a shift of up to half a
// pixel: an oversampled stereogram repeats at separations between whole
// pixels, where neighbouring dots blend, and repeats whole only at a
// multiple of them.
inline bool alike_between(const std::uint8_t* row, int w, int x, int s) {
  return std::min(distance_between(row, w, x, x + s), distance_between(row, w, x + s, x)) <= 24;
}

constexpr int kGuessRows = 64;
// At most this many columns of a row are compared at each distance, in
// evenly spread runs, so that the guess costs the same on any width.
constexpr int kGuessColumns = 4096;
constexpr int kGuessRun = 256;

int thread_count(int threads) {
  return threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Runs body(i) for i in 0..n-1 on up to `threads` threads.
template <class F>
void parallel_for(int n, int threads, const F& body) {
  threads = std::clamp(thread_count(threads), 1, std::max(1, n));
  if (threads == 1) {
    for (int i = 0; i < n; ++i) body(i);
    return;
  }
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      for (int i = t; i < n; i += threads) body(i);
    });
  for (auto& t : pool) t.join();
}

// The share of places x of a row w pixels wide, among up to kGuessColumns
// in evenly spread runs, where the 4 pixels up to x are all `same` as the
// pixels s to their right.
template <class Same>
double repeat_share(int w, int s, const Same& same) {
  constexpr int kRun = 4;
  const int span = w - s;  // places x with x + s in the picture
  if (span <= 0) return 0;
  const int runs = span > kGuessColumns ? kGuessColumns / kGuessRun : 1;
  const int length = span > kGuessColumns ? kGuessRun : span;
  long hits = 0;
  for (int r = 0; r < runs; ++r) {
    const int x0 = runs == 1 ? 0 : static_cast<int>(static_cast<long>(span - length) * r / (runs - 1));
    int in_a_row = 0;
    for (int x = x0; x < x0 + length; ++x) {
      in_a_row = same(x) ? in_a_row + 1 : 0;
      if (in_a_row >= kRun) ++hits;
    }
  }
  return static_cast<double>(hits) / (static_cast<double>(runs) * length);
}

// The shares of repeats at each of `distances`, allowing half a pixel,
// summed over the rows the guess looks at.
std::vector<double> shares_between(const RgbImage& img, int rows, int threads,
                                   const std::vector<int>& distances) {
  const int w = img.width, h = img.height;
  const std::size_t n = distances.size();
  std::vector<double> row_share(static_cast<std::size_t>(rows) * n, 0.0);
  parallel_for(rows, threads, [&](int k) {
    const int y = static_cast<int>((k + 0.5) * h / rows);
    const std::uint8_t* row = img.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
    for (std::size_t i = 0; i < n; ++i) {
      const int s = distances[i];
      row_share[static_cast<std::size_t>(k) * n + i] =
          repeat_share(w, s, [&](int x) { return alike_between(row, w, x, s); });
    }
  });
  std::vector<double> total(n, 0.0);
  for (int k = 0; k < rows; ++k)
    for (std::size_t i = 0; i < n; ++i) total[i] += row_share[static_cast<std::size_t>(k) * n + i];
  return total;
}

// The range the separations of a few of `rows` evenly spread rows span,
// decoded over lo..hi, leaving out the odd stray match; {0, 0} when too
// little matches.
Separations range_found(const RgbImage& img, int rows, int lo, int hi, int threads) {
  const int w = img.width, h = img.height;
  const auto inner_lo = static_cast<float>(lo + 1), inner_hi = static_cast<float>(hi - 1);
  const int step = std::max(1, rows / 16);
  std::vector<std::vector<float>> found_rows(static_cast<std::size_t>((rows + step - 1) / step));
  parallel_for(static_cast<int>(found_rows.size()), threads, [&](int i) {
    const int y = static_cast<int>((i * step + 0.5) * h / rows);
    std::vector<float> row(static_cast<std::size_t>(w));
    std::vector<std::uint8_t> clear(static_cast<std::size_t>(w));
    detail::decode_rows(img, lo, hi, y, y + 1, row.data(), clear.data());
    // Only sure matches (oversampled dots, which blend, give many
    // strays) inside a stretch of about the same separation (strays come
    // one or two pixels wide, at depth edges), where every separation
    // tried has both pixels in the picture, and not at the ends of the
    // range, where strays gather.
    const auto near_to = [&](int at, float s) {
      return std::abs(row[static_cast<std::size_t>(at)] - s) <= 1;
    };
    for (int x = hi / 2 + 1; x < w - hi / 2 - 1; ++x) {
      const float s = row[static_cast<std::size_t>(x)];
      if (clear[static_cast<std::size_t>(x)] != 0 && s > inner_lo && s < inner_hi && near_to(x - 1, s) &&
          near_to(x + 1, s))
        found_rows[static_cast<std::size_t>(i)].push_back(s);
    }
  });
  std::vector<float> found;
  for (const auto& r : found_rows) found.insert(found.end(), r.begin(), r.end());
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

}  // namespace

Separations reveal_range(const RgbImage& img, const RevealParams& p) {
  if (p.max_separation > 0)
    return {p.max_separation, p.min_separation > 0 ? p.min_separation : p.max_separation / 2};
  const int w = img.width, h = img.height;
  if (w < 8 || h < 1 || img.rgb.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3)
    return {0, 0};
  // Share of places, on up to 64 rows, where 4 pixels in a row repeat at s.
  const int top = std::min(w / 2, kMaxRevealSeparation);
  const int rows = std::min(h, kGuessRows);
  std::vector<double> row_share(static_cast<std::size_t>(rows) * (top + 1), 0.0);
  parallel_for(rows, p.threads, [&](int k) {
    const int y = static_cast<int>((k + 0.5) * h / rows);
    const std::uint8_t* row = img.rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 3;
    double* share = row_share.data() + static_cast<std::size_t>(k) * (top + 1);
    for (int s = 2; s <= top; ++s)
      share[s] = repeat_share(w, s, [&](int x) { return alike(row + 3 * x, row + 3 * (x + s)); });
  });
  std::vector<double> share(static_cast<std::size_t>(top) + 1, 0.0);
  for (int k = 0; k < rows; ++k)
    for (int s = 0; s <= top; ++s)
      share[static_cast<std::size_t>(s)] += row_share[static_cast<std::size_t>(k) * (top + 1) + s];
  // The strongest repeat, taking the shortest of near-equal ones (a repeat
  // at s also repeats at 2s).
  double best = 0;
  for (int s = 4; s <= top; ++s) best = std::max(best, share[static_cast<std::size_t>(s)]);
  // Nothing repeats more often than chance would have it: no stereogram.
  if (best <= 0.01 * rows) return {0, 0};
  int peak = 4;
  while (share[static_cast<std::size_t>(peak)] < 0.9 * best) ++peak;
  // A whole repeat at peak may be that of a separation between whole
  // pixels, a half, third ... of it (oversampled stereograms repeat
  // whole only there): the shortest such part that repeats, allowing half
  // a pixel, about as often as the peak and clearly more often than two
  // pixels away (smooth pictures repeat so at any short distance) is the
  // scene's.
  std::vector<int> parts = {peak}, divisors;  // the peak, then per part: 2 below, below, above, 2 above
  for (int m = kMaxOversample; m >= 2; --m) {
    if (peak < 4 * m) continue;
    divisors.push_back(m);
    parts.insert(parts.end(), {peak / m - 2, peak / m, (peak + m - 1) / m, (peak + m - 1) / m + 2});
  }
  const std::vector<double> between = shares_between(img, rows, p.threads, parts);
  for (std::size_t j = 0; j < divisors.size(); ++j) {
    const double* b = between.data() + 1 + 4 * j;
    const double at = std::max(b[1], b[2]), beside = std::max(b[0], b[3]);
    if (at >= 0.5 * between[0] && at >= 1.5 * beside) {
      peak = static_cast<int>(std::lround(static_cast<double>(peak) / divisors[j]));
      break;
    }
  }
  // Decode a few rows over the plausible range around it.
  const int hi = std::min(w - 1, peak * 3 / 2);
  const int lo = std::max({2, peak / 2 + 1, hi - kMaxRevealRange});
  return range_found(img, rows, lo, hi, p.threads);
}

Separations reveal_range_near(const RgbImage& img, const Separations& known, int threads) {
  const int w = img.width, h = img.height;
  if (w < 8 || h < 1 || img.rgb.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3 ||
      !(known.far_px > 0) || !(known.near_px > 0) || !std::isfinite(known.far_px) ||
      !std::isfinite(known.near_px))
    return {0, 0};
  const double far = std::max(known.far_px, known.near_px), near = std::min(known.far_px, known.near_px);
  // As far again beyond either end as the range is wide, and some way
  // more for a narrow one: frames of one animation stray that far.
  const double reach = std::max(far - near, 16.0);
  const int hi = static_cast<int>(std::min<double>(w - 1, std::ceil(far + reach)));
  const int lo = std::max({2, static_cast<int>(std::floor(near - reach)), hi - kMaxRevealRange});
  if (hi - lo < 4) return {0, 0};
  return range_found(img, std::min(h, kGuessRows), lo, hi, threads);
}

}  // namespace stereo
