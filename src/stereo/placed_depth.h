// The depth map as the free generator uses it, at the output size: fitted
// to its place (depth_placement: contain, cover or stretch, beside the
// guides' strip), resampled as the generator resamples it, and the far
// plane around it. This is what `tessaro-rds --depth-map` writes, so a
// stereogram and the depth map written with it always agree.
#pragma once

#include <cstdint>
#include <memory>

#include "stereo/free_generator.h"

namespace stereo {

class PlacedDepth {
 public:
  // `params` as the generator gets them (their size the output's); the
  // rows must outlive this. The oversampling is resolved to output pixels.
  PlacedDepth(const FreeParams& params, DepthRows depth);
  ~PlacedDepth();
  PlacedDepth(PlacedDepth&&) noexcept;
  PlacedDepth& operator=(PlacedDepth&&) noexcept;

  int width() const;
  int height() const;
  // The depth rows output row y reads, as FreeGenerator's.
  int first_source_row(int y) const;
  int last_source_row(int y) const;
  // Output row y's width codes in the depth map's own sense (0 far unless
  // inverted). Not thread-safe: one scratch row is kept.
  void row(int y, std::uint16_t* codes);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace stereo
