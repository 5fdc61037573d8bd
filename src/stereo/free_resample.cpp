#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "stereo/free_resample.h"

#include <algorithm>
#include <cmath>

namespace stereo::detail {

std::uint16_t depth_code(float z) {
  if (!(z > 0)) return 0;
  if (z >= 1) return 65535;
  return static_cast<std::uint16_t>(z * 65535.0f + 0.5f);
}

namespace {

// Source coordinate of destination sample i when the n samples from
// `first` on cover m source pixels, pixel centres aligned.
double source_pos(int i, int first, int n, int m) {
  return (i + 0.5 - first) * m / n - 0.5;
}

}  // namespace

DepthSampler::DepthSampler(const FreeParams& p, DepthMap16 map) : DepthSampler(p, map.width, map.height) {
  owned_ = std::move(map.depth);
  rows_.resize(static_cast<std::size_t>(h_));
  for (int y = 0; y < h_; ++y)
    rows_[static_cast<std::size_t>(y)] = owned_.data() + static_cast<std::size_t>(y) * w_;
}

DepthSampler::DepthSampler(const FreeParams& p, DepthRows rows) : DepthSampler(p, rows.width, rows.height) {
  rows_ = std::move(rows.rows);
}

DepthSampler::DepthSampler(const FreeParams& p, int width, int height)
    : w_(width),
      h_(height),
      n_(p.width * p.oversample),
      height_(p.height),
      place_(depth_placement(p, width, height)),
      lut_(65536),
      x0_(static_cast<std::size_t>(n_)),
      wx_(static_cast<std::size_t>(n_)) {
  const int k = p.oversample;
  first_ = std::max(0, place_.x * k);
  end_ = std::min(n_, (place_.x + place_.width) * k);
  same_grid_ = first_ == 0 && end_ == n_ && place_.x == 0 && place_.width * k == w_;
  for (int c = 0; c < 65536; ++c) {
    double z = c / 65535.0;
    if (p.invert) z = 1 - z;
    if (p.levels >= 2) z = std::round(z * (p.levels - 1)) / (p.levels - 1);
    if (p.cross_eyed) z = 1 - z;
    const double sep = separation_at(p.far_separation, p.near_separation, z) * k;
    lut_[static_cast<std::size_t>(c)] = 2 * static_cast<std::int32_t>(std::lround(sep * kSepOne / 2));
  }
  far_code_ = p.invert ? 65535 : 0;
  far_ = lut_[far_code_];
  for (int i = 0; i < n_; ++i) {
    double s =
        std::clamp(source_pos(i, place_.x * k, place_.width * k, w_), 0.0, static_cast<double>(w_ - 1));
    int x0 = std::min(static_cast<int>(s), std::max(0, w_ - 2));
    x0_[static_cast<std::size_t>(i)] = x0;
    wx_[static_cast<std::size_t>(i)] = w_ > 1 ? static_cast<float>(s - x0) : 0.0f;
  }
}

bool DepthSampler::source_row(int y, int& y0, float& wy) const {
  // Rows outside the place read nothing; they count as reading the row
  // next to them, so that the rows read never fall as y grows.
  const int inside = std::clamp(y, std::max(0, place_.y), std::min(height_, place_.y + place_.height) - 1);
  const double sy =
      std::clamp(source_pos(inside, place_.y, place_.height, h_), 0.0, static_cast<double>(h_ - 1));
  y0 = std::min(static_cast<int>(sy), std::max(0, h_ - 2));
  wy = h_ > 1 ? static_cast<float>(sy - y0) : 0.0f;
  return inside == y;
}

int DepthSampler::first_source_row(int y) const {
  int y0;
  float wy;
  source_row(std::clamp(y, 0, height_ - 1), y0, wy);
  return y0;
}

int DepthSampler::last_source_row(int y) const {
  int y0;
  float wy;
  source_row(std::clamp(y, 0, height_ - 1), y0, wy);
  return wy != 0.0f ? y0 + 1 : y0;
}

// The depth of output row y at each sample as a 16-bit code (before the
// table), handed to put(i, code) or, outside the place, to outside(begin,
// end). One body for the separations and the depth map written out, so the
// two cannot drift apart.
template <class Put, class Outside>
void DepthSampler::resample(int y, float* scratch, Put put, Outside outside) const {
  int y0;
  float wy;
  if (!source_row(y, y0, wy)) {
    outside(0, n_);
    return;
  }
  const std::uint16_t* r0 = rows_[static_cast<std::size_t>(y0)];
  if (wy == 0.0f && same_grid_) {
    for (int i = 0; i < n_; ++i) put(i, r0[i]);
    return;
  }
  // Blend the two source rows, then interpolate along the row.
  if (wy == 0.0f) {
    for (int x = 0; x < w_; ++x) scratch[x] = r0[x];
  } else {
    const std::uint16_t* r1 = rows_[static_cast<std::size_t>(y0) + 1];
    for (int x = 0; x < w_; ++x) {
      const float a = r0[x], b = r1[x];  // 16-bit levels: exact in a float
      scratch[x] = a + wy * (b - a);
    }
  }
  scratch[w_] = scratch[w_ - 1];
  if (same_grid_) {
    for (int i = 0; i < n_; ++i) put(i, static_cast<int>(scratch[i] + 0.5f));
    return;
  }
  const int* x0 = x0_.data();
  const float* wx = wx_.data();
  outside(0, first_);
  for (int i = first_; i < end_; ++i) {
    const float a = scratch[x0[i]];
    const float v = a + wx[i] * (scratch[x0[i] + 1] - a);
    put(i, static_cast<int>(v + 0.5f));
  }
  outside(end_, n_);
}

void DepthSampler::separations(int y, std::int32_t* sep, float* scratch) const {
  const std::int32_t* lut = lut_.data();
  resample(
      y, scratch, [&](int i, int code) { sep[i] = lut[code]; },
      [&](int begin, int end) { std::fill(sep + begin, sep + end, far_); });
}

void DepthSampler::codes(int y, std::uint16_t* out, float* scratch) const {
  resample(
      y, scratch, [&](int i, int code) { out[i] = static_cast<std::uint16_t>(code); },
      [&](int begin, int end) { std::fill(out + begin, out + end, far_code_); });
}

}  // namespace stereo::detail
