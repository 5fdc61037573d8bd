#include "rds/depth_stream.h"

#include <algorithm>

#include "base/huge_pages.h"
#include "formats/picture_reader.h"
#include "rds/band_render.h"
#include "rds/picture_input.h"

namespace rds {

namespace {

constexpr int kGroupRows = 64;  // a band of rows: one wake a band
constexpr int kRunAheadRows = 256;
// Renderers have other work to wait for than the next few rows: a short
// spin, then asleep.
constexpr int kRendererSpins = 100;

int group_count(int height) {
  return (height + kGroupRows - 1) / kGroupRows;
}

}  // namespace

DepthStream::DepthStream(std::string path, int threads, int output_height)
    : path_(std::move(path)), threads_(threads), output_height_(output_height) {
  if (threads_ > 1) reader_ = std::thread([this] { read(); });
}

DepthStream::~DepthStream() {
  cancel();
  if (reader_.joinable()) reader_.join();
}

void DepthStream::cancel() {
  cancelled_.store(true, std::memory_order_release);
  released_.poke();
  // Renderers waiting for rows that will not come now stop too (the
  // groups are there once the shape is known).
  bool shaped = false;
  {
    const std::lock_guard lock(m_);
    shaped = shape_known_;
  }
  if (shaped)
    for (int g = 0; g < group_count(height_); ++g) groups_[static_cast<std::size_t>(g)].poke();
}

base::Result<> DepthStream::read_here(Consumer& consumer) {
  consumer_ = &consumer;
  read();
  if (failed()) return first_error();
  return {};
}

base::Error DepthStream::first_error() {
  std::lock_guard lock(m_);
  return base::Error(error_);
}

void DepthStream::fail(const std::string& why) {
  {
    std::lock_guard lock(m_);
    if (error_.empty()) error_ = why;
  }
  failed_.store(true, std::memory_order_release);
}

void DepthStream::read() {
  if (const auto read = formats::read_picture(path_, *this, threads_); !read) fail(read.error().message());
  {
    std::lock_guard lock(m_);
    ended_ = true;
  }
  shape_cv_.notify_all();
  if (groups_)
    for (int g = 0; g < group_count(height_); ++g) groups_[static_cast<std::size_t>(g)].poke();
}

base::Result<> DepthStream::wait_shape() {
  std::unique_lock lock(m_);
  shape_cv_.wait(lock, [&] { return shape_known_ || ended_; });
  if (shape_known_) return {};
  return base::Error(error_);
}

void DepthStream::make_ring_present() const {
  if (depth_)
    base::make_present_backwards(depth_.get(), static_cast<std::size_t>(ring_rows_) *
                                                   static_cast<std::size_t>(width_) * sizeof(std::uint16_t));
}

std::uint16_t* DepthStream::slot(int y) const {
  return depth_.get() + static_cast<std::size_t>(y % ring_rows_) * static_cast<std::size_t>(width_);
}

stereo::DepthRows DepthStream::rows() const {
  stereo::DepthRows r{width_, height_, {}};
  r.rows.resize(static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y) r.rows[static_cast<std::size_t>(y)] = slot(y);
  return r;
}

bool DepthStream::wait_rows(int y) {
  base::WaitCounter& group = groups_[static_cast<std::size_t>(y / kGroupRows)];
  const auto stopped = [&] { return failed() || cancelled_.load(std::memory_order_acquire); };
  group.await([&](std::uint32_t v) { return v != 0 || stopped(); }, kRendererSpins);
  return !stopped();
}

void DepthStream::release_before(int y) {
  if (static_cast<int>(released_.load()) < y) released_.publish(static_cast<std::uint32_t>(y));
}

base::Result<> DepthStream::finish() {
  if (reader_.joinable()) reader_.join();
  if (failed()) return first_error();
  return {};
}

base::Result<> DepthStream::begin(const formats::PictureShape& shape) {
  BASE_TRY(picture_size_allowed(shape));
  shape_ = shape;
  width_ = shape.width;
  height_ = shape.height;
  // A ring holds twice the depth rows the widest output band reads, and
  // the group of rows a renderer waits for beyond them (the reader must
  // be able to finish the group while the band's rows are still held);
  // rows that may come in any order are held whole. Some rows more let
  // the reader run on while the renderers wake and finish their bands
  // (without them a 4K map's reader waited for room 4 to 14 ms a run),
  // and cover the rows a reader asks room for ahead of handing them over.
  const long long out = output_height_ > 0 ? output_height_ : height_;
  const long long band_span = kMaxBandRows * static_cast<long long>(height_) / out + 4;
  static_assert(kRunAheadRows >= formats::PictureSink::kTargetsAhead);
  ring_rows_ =
      shape.top_down
          ? static_cast<int>(std::min<long long>(height_, 2 * band_span + 2 * kGroupRows + kRunAheadRows))
          : height_;
  const std::size_t n = static_cast<std::size_t>(ring_rows_) * static_cast<std::size_t>(width_);
  depth_ = base::make_huge_array<std::uint16_t>(n);
  if (ring_rows_ == height_) done_.assign(static_cast<std::size_t>(height_), 0);
  groups_.reset(new base::WaitCounter[static_cast<std::size_t>(group_count(height_))]);
  if (consumer_) BASE_TRY(consumer_->start(width_, height_));
  {
    std::lock_guard lock(m_);
    shape_known_ = true;
  }
  shape_cv_.notify_all();
  return {};
}

bool DepthStream::room_for(int y) {
  if (consumer_done_ || failed() || cancelled_.load(std::memory_order_acquire)) return false;
  if (ring_rows_ == height_) return true;
  // The next row is the one after those handed over or given a target.
  if (y != std::max(top_, targeted_)) {
    fail("the picture's rows came out of order");
    return false;
  }
  // Its room is free once the renderers are past the row it held.
  const auto free = [&](std::uint32_t released) {
    return static_cast<long long>(released) + ring_rows_ > y || failed() ||
           cancelled_.load(std::memory_order_acquire);
  };
  if (consumer_) {
    if (free(released_.load())) return true;
    fail("the rows still needed do not fit the ring");
    return false;
  }
  released_.await(free);
  return !failed() && !cancelled_.load(std::memory_order_acquire);
}

std::uint16_t* DepthStream::row_target(int y) {
  // 16-bit grey samples are depth codes as they are.
  if (shape_.channels != 1 || shape_.max_value != 65535 || !room_for(y)) return nullptr;
  targeted_ = y + 1;
  return slot(y);
}

void DepthStream::row(int y, const std::uint16_t* samples) {
  const bool ring = ring_rows_ < height_;
  if (y < targeted_) {
    // in place already, room waited for
  } else {
    if (!room_for(y)) return;
    to_depth_codes(shape_, samples, slot(y));
  }
  const int from = top_ / kGroupRows;
  if (ring) {
    top_ = y + 1;
  } else {
    done_[static_cast<std::size_t>(y)] = 1;
    while (top_ < height_ && done_[static_cast<std::size_t>(top_)]) ++top_;
  }
  if (consumer_) {
    if (!consumer_done_ && !consumer_->rows_ready(top_)) consumer_done_ = true;
    return;
  }
  const int to = top_ == height_ ? group_count(height_) : top_ / kGroupRows;
  for (int g = from; g < to; ++g) groups_[static_cast<std::size_t>(g)].publish(1);
}

}  // namespace rds
