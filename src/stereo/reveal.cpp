// The reveal decoder: for every pixel, the separation at which the pixel
// pair around it matches best, matched over a small window of rows and
// columns; and the depth and the red/cyan anaglyph that follow from it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "stereo/free_generator.h"

namespace stereo {

namespace {

constexpr int kHalfWindow = 3;               // 7 columns ...
constexpr int kRows = 3;                     // ... by 3 rows
constexpr std::uint32_t kNoPair = 1u << 20;  // a window that leaves the picture

struct Search {
  int lo = 0, hi = -1;  // separations tried
  double far = 0, near = 0;
};

Search search_range(const RgbImage& img, const RevealParams& p) {
  Search s;
  const Separations r = reveal_range(img, p);
  if (!(r.far_px > 0) || !(r.near_px > 0) || !std::isfinite(r.far_px) || !std::isfinite(r.near_px)) return s;
  s.far = std::max(r.far_px, r.near_px);
  s.near = std::min(r.far_px, r.near_px);
  // A little beyond the range, so the best match inside it has neighbours.
  s.lo = std::max(1, static_cast<int>(std::floor(s.near)) - 2);
  s.hi = std::min(img.width - 1, static_cast<int>(std::ceil(s.far)) + 2);
  return s;
}

bool well_formed(const RgbImage& img) {
  return img.width > 0 && img.height > 0 &&
         img.rgb.size() == static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3;
}

// Rows y0..y1-1 of the separation picture.
void decode_rows(const RgbImage& img, const Search& range, int y0, int y1, float* out) {
  const int w = img.width, h = img.height;
  const int count = range.hi - range.lo + 1;
  // Window sums along the row, for the last kRows rows, per separation.
  std::vector<std::uint32_t> ring(static_cast<std::size_t>(kRows) * count * w);
  std::vector<std::uint32_t> diff(static_cast<std::size_t>(w));
  std::vector<std::uint32_t> total(static_cast<std::size_t>(count) * w);
  const auto row_sums = [&](int y, std::uint32_t* dst) {
    const std::uint8_t* row = img.rgb.data() + static_cast<std::size_t>(y) * w * 3;
    for (int k = 0; k < count; ++k) {
      const int s = range.lo + k;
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
    float* o = out + static_cast<std::size_t>(y - y0) * w;
    for (int x = 0; x < w; ++x) {
      int best = -1;
      std::uint32_t c1 = kNoPair;
      for (int k = 0; k < count; ++k) {
        const std::uint32_t c = total[static_cast<std::size_t>(k) * w + x];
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
        c2 = std::min(c2, total[static_cast<std::size_t>(k) * w + x]);
      }
      if (c1 >= c2 || c1 >= kNoPair) continue;
      double s = range.lo + best;
      if (best > 0 && best + 1 < count) {
        const double a = total[static_cast<std::size_t>(best - 1) * w + x];
        const double b = c1;
        const double c = total[static_cast<std::size_t>(best + 1) * w + x];
        const double den = a - 2 * b + c;
        if (den > 0 && a < kNoPair && c < kNoPair) s += std::clamp(0.5 * (a - c) / den, -0.5, 0.5);
      }
      o[x] = static_cast<float>(s);
    }
  }
}

}  // namespace

std::vector<float> reveal_separations(const RgbImage& img, const RevealParams& p) {
  if (!well_formed(img)) return {};
  std::vector<float> out(static_cast<std::size_t>(img.width) * img.height, 0.0f);
  const Search range = search_range(img, p);
  if (range.hi < range.lo) return out;
  int threads =
      p.threads > 0 ? p.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::clamp(threads, 1, std::max(1, img.height / 16));
  if (threads == 1) {
    decode_rows(img, range, 0, img.height, out.data());
    return out;
  }
  // Bands of rows; each band reads the rows next to it itself, so the
  // result is the same for any number of threads.
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    const int y0 = static_cast<int>(static_cast<long>(img.height) * t / threads);
    const int y1 = static_cast<int>(static_cast<long>(img.height) * (t + 1) / threads);
    pool.emplace_back(decode_rows, std::cref(img), range, y0, y1,
                      out.data() + static_cast<std::size_t>(y0) * img.width);
  }
  for (auto& t : pool) t.join();
  return out;
}

DepthField reveal_depth(const RgbImage& img, const RevealParams& p) {
  DepthField d;
  if (!well_formed(img)) return d;
  const std::vector<float> sep = reveal_separations(img, p);
  const Search range = search_range(img, p);
  d.width = img.width;
  d.height = img.height;
  d.depth.assign(sep.size(), 0.0f);
  const int w = img.width;
  std::vector<int> from(static_cast<std::size_t>(w));
  for (int y = 0; y < img.height; ++y) {
    const float* s = sep.data() + static_cast<std::size_t>(y) * w;
    float* z = d.depth.data() + static_cast<std::size_t>(y) * w;
    // Nearest decided pixel on the row: from the left, then from the right.
    int last = -1;
    for (int x = 0; x < w; ++x) {
      if (s[x] > 0) last = x;
      from[static_cast<std::size_t>(x)] = last;
    }
    last = -1;
    for (int x = w - 1; x >= 0; --x) {
      if (s[x] > 0) last = x;
      int& f = from[static_cast<std::size_t>(x)];
      if (last >= 0 && (f < 0 || last - x < x - f)) f = last;
    }
    for (int x = 0; x < w; ++x) {
      const int f = from[static_cast<std::size_t>(x)];
      if (f < 0) continue;
      double v = depth_at(range.far, range.near, std::clamp<double>(s[f], range.near, range.far));
      if (p.cross_eyed) v = 1 - v;
      z[x] = static_cast<float>(v);
    }
  }
  return d;
}

RgbImage reveal_anaglyph(const RgbImage& img, const RevealParams& p) {
  RgbImage out;
  if (!well_formed(img)) return out;
  const DepthField d = reveal_depth(img, p);
  const int w = d.width, h = d.height;
  out.width = w;
  out.height = h;
  out.rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
  // Nearer is brighter and stands out of the screen: the left eye's view
  // moves it right, the right eye's left, nearer points covering farther.
  const double shift = std::max(2.0, w / 60.0);
  std::vector<float> zbuf(static_cast<std::size_t>(w));
  std::vector<int> view(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    const float* z = d.depth.data() + static_cast<std::size_t>(y) * w;
    std::uint8_t* o = out.rgb.data() + static_cast<std::size_t>(y) * w * 3;
    for (int eye = 0; eye < 2; ++eye) {
      std::fill(zbuf.begin(), zbuf.end(), -1.0f);
      std::fill(view.begin(), view.end(), -1);
      const double dir = eye == 0 ? 0.5 : -0.5;
      for (int x = 0; x < w; ++x) {
        const int t = x + static_cast<int>(std::lround(dir * shift * z[x]));
        if (t < 0 || t >= w || z[x] <= zbuf[static_cast<std::size_t>(t)]) continue;
        zbuf[static_cast<std::size_t>(t)] = z[x];
        view[static_cast<std::size_t>(t)] = static_cast<int>(std::lround(48 + 207 * z[x]));
      }
      int last = 48;
      for (int x = 0; x < w; ++x) {
        int v = view[static_cast<std::size_t>(x)];
        if (v < 0) v = last;
        last = v;
        if (eye == 0) {
          o[3 * x] = static_cast<std::uint8_t>(v);
        } else {
          o[3 * x + 1] = o[3 * x + 2] = static_cast<std::uint8_t>(v);
        }
      }
    }
  }
  return out;
}

}  // namespace stereo
