#include "rds/depth_stream.h"

#include "rds/picture_input.h"
#include "targa/huge_pages.h"
#include "targa/picture_reader.h"

namespace rds {

namespace {

constexpr int kGroupRows = 64;  // a band of rows: one wake a band
// Renderers have other work to wait for than the next few rows: a short
// spin, then asleep.
constexpr int kRendererSpins = 100;

int group_count(int height) {
  return (height + kGroupRows - 1) / kGroupRows;
}

}  // namespace

DepthStream::DepthStream(std::string path, int threads) : path_(std::move(path)), threads_(threads) {
  if (threads_ > 1) reader_ = std::thread([this] { read(); });
}

DepthStream::~DepthStream() {
  if (reader_.joinable()) reader_.join();
}

void DepthStream::read() {
  std::string error;
  const bool ok = targa::read_picture(path_, *this, error, threads_);
  {
    std::lock_guard lock(m_);
    if (!ok) {
      error_ = error;
      failed_.store(true, std::memory_order_release);
    }
    ended_ = true;
  }
  shape_cv_.notify_all();
  if (groups_)
    for (int g = 0; g < group_count(height_); ++g) groups_[static_cast<std::size_t>(g)].poke();
}

bool DepthStream::wait_shape() {
  if (!reader_.joinable() && !ended_) read();
  std::unique_lock lock(m_);
  shape_cv_.wait(lock, [&] { return shape_known_ || ended_; });
  return shape_known_;
}

stereo::DepthRows DepthStream::rows() const {
  stereo::DepthRows r{width_, height_, {}};
  r.rows.resize(static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y)
    r.rows[static_cast<std::size_t>(y)] = depth_.get() + static_cast<std::size_t>(y) * width_;
  return r;
}

bool DepthStream::wait_rows(int y) {
  targa::WaitCounter& group = groups_[static_cast<std::size_t>(y / kGroupRows)];
  group.await([&](std::uint32_t v) { return v != 0 || failed(); }, kRendererSpins);
  return !failed();
}

bool DepthStream::finish() {
  if (reader_.joinable()) reader_.join();
  return !failed();
}

bool DepthStream::begin(const targa::PictureShape& shape, std::string& error) {
  if (!picture_size_allowed(shape, error)) return false;
  const std::size_t n = static_cast<std::size_t>(shape.width) * static_cast<std::size_t>(shape.height);
  depth_.reset(new std::uint16_t[n]);
  targa::advise_huge_pages(depth_.get(), n * sizeof(std::uint16_t));
  if (threads_ > 1) prefault_ = std::make_unique<Prefault>(depth_.get(), n * sizeof(std::uint16_t));
  done_.assign(static_cast<std::size_t>(shape.height), 0);
  groups_.reset(new targa::WaitCounter[static_cast<std::size_t>(group_count(shape.height))]);
  {
    std::lock_guard lock(m_);
    shape_ = shape;
    width_ = shape.width;
    height_ = shape.height;
    shape_known_ = true;
  }
  shape_cv_.notify_all();
  return true;
}

void DepthStream::row(int y, const std::uint16_t* samples) {
  to_depth_codes(shape_, samples, depth_.get() + static_cast<std::size_t>(y) * width_);
  int from, to;  // the groups completed by this row
  {
    std::lock_guard lock(m_);
    done_[static_cast<std::size_t>(y)] = 1;
    from = top_ / kGroupRows;
    while (top_ < height_ && done_[static_cast<std::size_t>(top_)]) ++top_;
    to = top_ == height_ ? group_count(height_) : top_ / kGroupRows;
  }
  for (int g = from; g < to; ++g) groups_[static_cast<std::size_t>(g)].publish(1);
}

}  // namespace rds
