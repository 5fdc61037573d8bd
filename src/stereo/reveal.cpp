// Reveal: the separations of a whole picture, on threads in bands of rows,
// and the depth and the red/cyan anaglyph that follow from them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "stereo/free_generator.h"
#include "stereo/reveal_decode.h"

namespace stereo {

namespace {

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
  s.hi = std::min(img.width - 1, static_cast<int>(std::ceil(std::min(s.far, 1e6))) + 2);
  s.lo = std::max({1, static_cast<int>(std::floor(s.near)) - 2, s.hi - kMaxRevealRange - 4});
  return s;
}

bool well_formed(const RgbImage& img) {
  return img.width > 0 && img.height > 0 &&
         img.rgb.size() == static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3;
}

}  // namespace

std::string check_reveal(const RgbImage& img, const RevealParams& p) {
  if (img.width <= 0 || img.height <= 0) return "the picture has no pixels";
  if (img.width > kMaxFreeSide || img.height > kMaxFreeSide)
    return "the picture may be at most " + std::to_string(kMaxFreeSide) + " pixels wide and high";
  if (!well_formed(img)) return "the picture has the wrong number of bytes for its size";
  const double lo = p.min_separation, hi = p.max_separation;
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo < 0 || hi < 0)
    return "separations must be positive numbers";
  if (hi == 0 && lo == 0) return {};
  if (lo <= 0 || hi <= lo) return "the near separation must be positive and smaller than the far one";
  if (hi >= img.width) return "the far separation does not fit in the picture's width";
  if (hi - lo > kMaxRevealRange)
    return "at most " + std::to_string(kMaxRevealRange) + " pixels between the near and far separations";
  return {};
}

namespace {

std::vector<float> separations_in(const RgbImage& img, const Search& range, const RevealParams& p) {
  std::vector<float> out(static_cast<std::size_t>(img.width) * img.height, 0.0f);
  if (range.hi < range.lo) return out;
  int threads =
      p.threads > 0 ? p.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::clamp(threads, 1, std::max(1, img.height / 16));
  if (threads == 1) {
    detail::decode_rows(img, range.lo, range.hi, 0, img.height, out.data());
    return out;
  }
  // Bands of rows; each band reads the rows next to it itself, so the
  // result is the same for any number of threads.
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    const int y0 = static_cast<int>(static_cast<long>(img.height) * t / threads);
    const int y1 = static_cast<int>(static_cast<long>(img.height) * (t + 1) / threads);
    pool.emplace_back(detail::decode_rows, std::cref(img), range.lo, range.hi, y0, y1,
                      out.data() + static_cast<std::size_t>(y0) * img.width);
  }
  for (auto& t : pool) t.join();
  return out;
}

}  // namespace

std::vector<float> reveal_separations(const RgbImage& img, const RevealParams& p) {
  if (!well_formed(img)) return {};
  return separations_in(img, search_range(img, p), p);
}

DepthField reveal_depth(const RgbImage& img, const RevealParams& p) {
  DepthField d;
  if (!well_formed(img)) return d;
  const Search range = search_range(img, p);  // guessed once
  const std::vector<float> sep = separations_in(img, range, p);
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
