/*
 * Workers and the caller of run() share a ring of band buffers, with its counters guarded by one
 * mutex. A worker takes the next band number under the lock, renders into that band's slot without
 * it, then records the band as ready. Meanwhile run() waits for the bands in order, emits each and
 * raises written_, which frees the slot for a later band. With no threads, or one band at most,
 * run() does both halves itself.
 */
#include "rds/band_render.h"

#include <algorithm>

namespace rds {

namespace {

// About a quarter of a megabyte a band: big enough that a thread works a
// while on each, small enough that they all stay in cache-sized pieces.
constexpr long kBandBytes = 1L << 18;

}  // namespace

// Rows of 11520 bytes give 262144 / 11520 = 22 to a band; rows of 3840 would give 68 and are cut
// to 32. A row longer than the budget still gets a band of one.
int band_rows(long row_bytes) {
  return static_cast<int>(std::clamp(kBandBytes / std::max(row_bytes, 1L), 1L, long{kMaxBandRows}));
}

BandRenderer::BandRenderer(int jobs) {
  if (jobs <= 1) return;
  threads_.reserve(static_cast<std::size_t>(jobs));
  for (int t = 0; t < jobs; ++t) threads_.emplace_back([this] { work(); });
}

BandRenderer::~BandRenderer() {
  stop();
  for (auto& t : threads_) t.join();
}

void BandRenderer::stop() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  work_cv_.notify_all();
}

void BandRenderer::work() {
  for (;;) {
    int b;
    {
      std::unique_lock lock(m_);
      // With 4 slots and 3 bands written, band 6 may start, but band 7 waits: its slot still holds
      // band 3.
      work_cv_.wait(lock,
                    [&] { return stop_ || (started_ && (next_ >= bands_ || next_ < written_ + slots_)); });
      if (stop_ || next_ >= bands_) return;
      b = next_++;
    }
    std::uint8_t* out = buf_.get() + static_cast<std::size_t>(b % slots_) * slot_bytes_;
    // The last band may be short: at height 100 and 32 rows a band, band 3 has 4.
    const int n = std::min(band_rows_, height_ - b * band_rows_);
    for (int i = 0; i < n; ++i)
      (*render_)(b * band_rows_ + i, out + static_cast<std::size_t>(i) * row_bytes_);
    {
      std::lock_guard lock(m_);
      ready_[static_cast<std::size_t>(b % slots_)] = b;
    }
    done_cv_.notify_one();
  }
}

bool BandRenderer::run(long row_bytes, int height, const RenderRow& render, const EmitRows& emit) {
  const int band_rows = rds::band_rows(row_bytes);
  const int bands = (height + band_rows - 1) / band_rows;
  const auto band_count = [&](int b) { return std::min(band_rows, height - b * band_rows); };

  if (threads_.empty() || bands <= 1) {
    stop();  // the threads have nothing to do
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(row_bytes) * band_rows);
    for (int b = 0; b < bands; ++b) {
      const int n = band_count(b);
      for (int i = 0; i < n; ++i)
        render(b * band_rows + i, buf.data() + static_cast<std::size_t>(i) * row_bytes);
      if (!emit(b * band_rows, buf.data(), n)) return false;
    }
    return true;
  }

  // A ring of slots: band b lives in slot b % slots; workers run at most
  // `slots` bands ahead of the writer.
  const int slots = std::min(bands, 2 * static_cast<int>(threads_.size()));
  {
    std::lock_guard lock(m_);
    row_bytes_ = row_bytes;
    height_ = height;
    band_rows_ = band_rows;
    bands_ = bands;
    slots_ = slots;
    render_ = &render;
    slot_bytes_ = static_cast<std::size_t>(row_bytes) * static_cast<std::size_t>(band_rows);
    buf_ = base::make_huge_array<std::uint8_t>(slot_bytes_ * static_cast<std::size_t>(slots));
    ready_.assign(static_cast<std::size_t>(slots), -1);
    started_ = true;
  }
  work_cv_.notify_all();

  bool ok = true;
  for (int b = 0; b < bands && ok; ++b) {
    const std::size_t slot = static_cast<std::size_t>(b % slots);
    {
      std::unique_lock lock(m_);
      // The slot keeps the number of its earlier band, so comparing with b needs no reset between
      // uses.
      done_cv_.wait(lock, [&] { return ready_[slot] == b; });
    }
    ok = emit(b * band_rows, buf_.get() + slot * slot_bytes_, band_count(b));
    {
      std::lock_guard lock(m_);
      written_ = b + 1;
      if (!ok) stop_ = true;
    }
    work_cv_.notify_all();
  }
  stop();
  // Joined on failure too: workers may still be using `render` and the buffer.
  for (auto& t : threads_) t.join();
  threads_.clear();
  return ok;
}

bool render_in_bands(long row_bytes, int height, int jobs, const RenderRow& render, const EmitRows& emit) {
  const int band_rows = rds::band_rows(row_bytes);
  const int bands = (height + band_rows - 1) / band_rows;
  return BandRenderer(std::clamp(jobs, 1, std::max(bands, 1))).run(row_bytes, height, render, emit);
}

}  // namespace rds
