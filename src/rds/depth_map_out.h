// --depth-map of the free-size generator: the depth map written beside the
// stereogram as the generator used it (stereo::PlacedDepth), a 16-bit grey
// PNG at the output size, row by row as the stereogram's rows go out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "rds/image_writer.h"
#include "stereo/placed_depth.h"

namespace rds {

class DepthMapOut {
 public:
  // `params` as the generator has them; the rows must outlive this.
  static base::Result<std::unique_ptr<DepthMapOut>> open(const std::string& path,
                                                         const stereo::FreeParams& params,
                                                         stereo::DepthRows rows, int threads);
  // The next `count` output rows; the depth rows they read must be in.
  bool write_rows(int count);
  // Completes the file; without it, nothing is replaced.
  base::Result<> finish();

 private:
  DepthMapOut(stereo::PlacedDepth placed, std::unique_ptr<ImageWriter> writer);

  stereo::PlacedDepth placed_;
  std::unique_ptr<ImageWriter> writer_;
  std::vector<std::uint16_t> codes_;
  std::vector<std::uint8_t> bytes_;
  int next_ = 0;
};

// The whole depth map at once, for depth held in memory.
base::Result<> write_depth_map(const std::string& path, const stereo::FreeParams& params,
                               stereo::DepthRows rows, int threads);

}  // namespace rds
