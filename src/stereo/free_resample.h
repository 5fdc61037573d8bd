// Depth for the free generator: kept at 16 bits at its own size, resampled
// row by row to its place on the output's sample grid (width times
// oversample; depth_placement), the rest the far plane, and turned into
// separations through one table that holds the viewing geometry,
// inversion, levels and cross-eyed viewing.
#pragma once

#include <cstdint>
#include <vector>

#include "stereo/free_generator.h"

namespace stereo::detail {
inline constexpr int kSepOne = 256;  // fixed-point separations: 1/256 sample
}

namespace stereo::detail {

// Depth in 0..1 to 16 bits; NaN counts as the far plane.
std::uint16_t depth_code(float z);

class DepthSampler {
 public:
  DepthSampler(const FreeParams& p, DepthMap16 map);
  DepthSampler(const FreeParams& p, DepthRows rows);
  const DepthPlacement& placement() const { return place_; }
  // The first and last source rows that output row y reads.
  int first_source_row(int y) const;
  int last_source_row(int y) const;
  int samples() const { return n_; }
  // Separation in 1/256 samples (always even, so half of it is exact) for
  // each of the n samples of output row y. `scratch` holds at least
  // scratch_size() floats.
  void separations(int y, std::int32_t* sep, float* scratch) const;
  int scratch_size() const { return w_ + 1; }
  // The depth codes of the same samples, before the table: the depth map
  // as the separations are made from it, the far plane around its place
  // (65535 when inverted).
  void codes(int y, std::uint16_t* out, float* scratch) const;
  // The separation of a depth code, in samples.
  float separation_of(std::uint16_t code) const { return static_cast<float>(lut_[code]) / 256; }

 private:
  DepthSampler(const FreeParams& p, int width, int height);
  // The source row above output row y and the weight of the one below it;
  // false for a row outside the depth map's place.
  bool source_row(int y, int& y0, float& wy) const;
  template <class Put, class Outside>
  void resample(int y, float* scratch, Put put, Outside outside) const;

  int w_, h_, n_, height_;
  DepthPlacement place_;
  std::int32_t far_;                        // the separation of the far plane, outside the place
  std::uint16_t far_code_;                  // ... and its depth code
  int first_, end_;                         // the samples inside the place: first_ .. end_ - 1
  std::vector<std::uint16_t> owned_;        // the depth map, when it was handed over
  std::vector<const std::uint16_t*> rows_;  // each source row
  std::vector<std::int32_t> lut_;           // depth code -> separation in 1/256 samples
  // Per sample: left source column and the weight of the one after it.
  std::vector<int> x0_;
  std::vector<float> wx_;
  bool same_grid_;  // one depth column per sample
};

}  // namespace stereo::detail
