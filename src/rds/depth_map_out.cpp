/*
 * Depth rows are turned into 16-bit codes, split into bytes and handed to the image writer one row
 * at a time. One row's buffers are reused throughout, and next_ carries the position from one
 * write_rows() call to the next. finish() must come last, as it reports how the writing went.
 */
#include "rds/depth_map_out.h"

namespace rds {

// The buffers are sized from placed_, since `placed` has been moved from by then; placed_ must
// stay declared before them.
DepthMapOut::DepthMapOut(stereo::PlacedDepth placed, std::unique_ptr<ImageWriter> writer)
    : placed_(std::move(placed)),
      writer_(std::move(writer)),
      codes_(static_cast<std::size_t>(placed_.width())),
      bytes_(codes_.size() * 2) {}

base::Result<std::unique_ptr<DepthMapOut>> DepthMapOut::open(const std::string& path,
                                                             const stereo::FreeParams& params,
                                                             stereo::DepthRows rows, int threads) {
  stereo::PlacedDepth placed(params, std::move(rows));
  auto writer = ImageWriter::open_grey16(path, placed.width(), placed.height(), threads);
  if (!writer) return writer.error();
  return std::unique_ptr<DepthMapOut>(new DepthMapOut(std::move(placed), std::move(*writer)));
}

// On a failed write next_ stays at the row that failed.
bool DepthMapOut::write_rows(int count) {
  for (int end = next_ + count; next_ < end; ++next_) {
    placed_.row(next_, codes_.data());
    for (std::size_t x = 0; x < codes_.size(); ++x) {
      // The code 0x1234 goes out as 0x12, 0x34.
      bytes_[2 * x] = static_cast<std::uint8_t>(codes_[x] >> 8);  // PNG samples: most significant first
      bytes_[2 * x + 1] = static_cast<std::uint8_t>(codes_[x]);
    }
    if (!writer_->write_rows(bytes_.data(), 1, static_cast<long>(bytes_.size()))) return false;
  }
  return true;
}

base::Result<> DepthMapOut::finish() {
  return writer_->finish();
}

base::Result<> write_depth_map(const std::string& path, const stereo::FreeParams& params,
                               stereo::DepthRows rows, int threads) {
  auto out = DepthMapOut::open(path, params, std::move(rows), threads);
  if (!out) return out.error();
  (void)(*out)->write_rows(params.height);  // a failed write is said by finish
  return (*out)->finish();
}

}  // namespace rds
