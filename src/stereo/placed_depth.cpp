/*
 * Wraps a DepthSampler set to one sample per output pixel, so its sample count is the output
 * width, and hands out its depth codes row by row, before they become separations.
 */
#include "stereo/placed_depth.h"

#include <vector>

#include "stereo/free_resample.h"

namespace stereo {

namespace {

FreeParams one_sample_a_pixel(FreeParams p) {
  p.oversample = 1;
  return p;
}

}  // namespace

struct PlacedDepth::Impl {
  Impl(const FreeParams& p, DepthRows depth) : sampler(one_sample_a_pixel(p), std::move(depth)) {
    // One float more than the source width: the sampler repeats the last column there, and
    // interpolation can read it when the map is one column wide.
    scratch.resize(static_cast<std::size_t>(sampler.scratch_size()));
  }
  detail::DepthSampler sampler;
  std::vector<float> scratch;
  // Kept here because the sampler has no accessor for it.
  int height = 0;
};

PlacedDepth::PlacedDepth(const FreeParams& params, DepthRows depth)
    : impl_(std::make_unique<Impl>(params, std::move(depth))) {
  impl_->height = params.height;
}
PlacedDepth::~PlacedDepth() = default;
PlacedDepth::PlacedDepth(PlacedDepth&&) noexcept = default;
PlacedDepth& PlacedDepth::operator=(PlacedDepth&&) noexcept = default;

int PlacedDepth::width() const {
  return impl_->sampler.samples();
}

int PlacedDepth::height() const {
  return impl_->height;
}

int PlacedDepth::first_source_row(int y) const {
  return impl_->sampler.first_source_row(y);
}

int PlacedDepth::last_source_row(int y) const {
  return impl_->sampler.last_source_row(y);
}

void PlacedDepth::row(int y, std::uint16_t* codes) {
  impl_->sampler.codes(y, codes, impl_->scratch.data());
}

}  // namespace stereo
