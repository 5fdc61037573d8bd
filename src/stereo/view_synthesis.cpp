#include "stereo/view_synthesis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace stereo {

namespace {

// Neighbouring pixels stay joined (the ground between them is filled)
// while their shifted places are between 0 and 2 pixels apart; closer
// they fold (one hides the other), farther apart a hole opens.
bool joined(double a, double b) {
  const double gap = b - a;
  return gap > 0 && gap < 2;
}

// How far a hole's fill may take colour from: pixels of about the far
// side's depth, not a nearer object beyond it.
constexpr int kSameDepth = 2048;

}  // namespace

double parallax_at(const ViewParams& p, std::uint16_t code) {
  return p.far_separation - separation_at(p.far_separation, p.near_separation, code / 65535.0);
}

SynthesisedView synthesise_view(const RgbImage& picture, const std::vector<std::uint16_t>& depth,
                                const ViewParams& params, double eye) {
  const int w = picture.width, h = picture.height;
  SynthesisedView v;
  v.image.width = w, v.image.height = h;
  v.image.rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
  std::vector<double> parallax(65536);
  for (int c = 0; c < 65536; ++c) parallax[c] = parallax_at(params, static_cast<std::uint16_t>(c));
  std::atomic<int> next{0};
  std::atomic<long long> holes{0};
  const auto work = [&] {
    std::vector<double> place(static_cast<std::size_t>(w));
    std::vector<std::int32_t> nearest(static_cast<std::size_t>(w));
    long long mine = 0;
    for (int y; (y = next.fetch_add(1)) < h;) {
      const std::uint16_t* d = depth.data() + static_cast<std::size_t>(y) * w;
      const std::uint8_t* in = picture.rgb.data() + static_cast<std::size_t>(y) * w * 3;
      std::uint8_t* out = v.image.rgb.data() + static_cast<std::size_t>(y) * w * 3;
      for (int x = 0; x < w; ++x) place[x] = x - eye * parallax[d[x]] / 2;
      std::fill(nearest.begin(), nearest.end(), -1);
      // Each pixel covers the targets from halfway to its joined
      // neighbours' places (half a pixel where it is not joined); the
      // nearest pixel keeps a target.
      for (int x = 0; x < w; ++x) {
        double lo = place[x] - 0.5, hi = place[x] + 0.5;
        if (x > 0 && joined(place[x - 1], place[x])) lo = (place[x - 1] + place[x]) / 2;
        if (x + 1 < w && joined(place[x], place[x + 1])) hi = (place[x] + place[x + 1]) / 2;
        const int first = std::max(0, static_cast<int>(std::ceil(lo)));
        const int last = std::min(w, static_cast<int>(std::ceil(hi)));
        for (int p = first; p < last; ++p)
          if (d[x] >= nearest[p]) {
            nearest[p] = d[x];
            std::copy(in + 3 * x, in + 3 * x + 3, out + 3 * p);
          }
      }
      // Holes: filled from the farther of their two sides, mirrored out of
      // the ground there as far as it keeps that side's depth.
      for (int a = 0; a < w;) {
        if (nearest[a] >= 0) {
          ++a;
          continue;
        }
        int b = a;
        while (b < w && nearest[b] < 0) ++b;  // the hole is a .. b-1
        const bool left_ok = a > 0, right_ok = b < w;
        if (left_ok || right_ok) {
          const bool from_left = left_ok && (!right_ok || nearest[a - 1] <= nearest[b]);
          const int edge = from_left ? a - 1 : b;
          const int ground = nearest[edge];
          for (int k = 0; k < b - a; ++k) {
            const int target = from_left ? a + k : b - 1 - k;
            int s = from_left ? edge - k : edge + k;
            if (s < 0 || s >= w || nearest[s] < 0 || std::abs(nearest[s] - ground) > kSameDepth) s = edge;
            std::copy(out + 3 * s, out + 3 * s + 3, out + 3 * target);
          }
          mine += b - a;
          for (int p = a; p < b; ++p) nearest[p] = ground;
        }
        a = b;
      }
    }
    holes += mine;
  };
  const int threads = std::clamp(params.threads, 1, std::max(1, h));
  std::vector<std::jthread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  pool.clear();
  v.holes = holes.load();
  return v;
}

RgbImage dubois_anaglyph(const RgbImage& left, const RgbImage& right) {
  // Dubois (2001), the red/cyan pair.
  static const double kLeft[3][3] = {
      {0.437, 0.449, 0.164}, {-0.062, -0.062, -0.024}, {-0.048, -0.050, -0.017}};
  static const double kRight[3][3] = {
      {-0.011, -0.032, -0.007}, {0.377, 0.761, 0.009}, {-0.026, -0.093, 1.234}};
  double linear[256];
  for (int i = 0; i < 256; ++i) {
    const double c = i / 255.0;
    linear[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  const auto encode = [](double c) {
    c = std::clamp(c, 0.0, 1.0);
    c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(c * 255));
  };
  RgbImage out;
  out.width = left.width, out.height = left.height;
  out.rgb.resize(left.rgb.size());
  for (std::size_t i = 0; i + 2 < left.rgb.size(); i += 3) {
    const double l[3] = {linear[left.rgb[i]], linear[left.rgb[i + 1]], linear[left.rgb[i + 2]]};
    const double r[3] = {linear[right.rgb[i]], linear[right.rgb[i + 1]], linear[right.rgb[i + 2]]};
    for (int c = 0; c < 3; ++c)
      out.rgb[i + c] = encode(kLeft[c][0] * l[0] + kLeft[c][1] * l[1] + kLeft[c][2] * l[2] +
                              kRight[c][0] * r[0] + kRight[c][1] * r[1] + kRight[c][2] * r[2]);
  }
  return out;
}

}  // namespace stereo
