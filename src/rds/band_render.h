// Rows rendered on many threads and written in order: the picture goes
// out in bands, and only a few bands per thread are held at any time, so
// memory does not grow with the picture's height.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/huge_pages.h"

namespace rds {

// Fills `row_bytes` bytes of output row y. Called from worker threads;
// must give the same bytes for y whatever thread or order.
using RenderRow = std::function<void(int y, std::uint8_t* out)>;
// Takes `count` consecutive rows from row y, `row_bytes` apart. Called
// on the calling thread, in row order. False stops the work.
using EmitRows = std::function<bool(int y, const std::uint8_t* rows, int count)>;

// The most rows a band has, and the rows of a band for rows of this size.
// (32, not 64: a 4K grey stereogram then comes in 68 bands instead of 34,
// which share out better among the renderers and leave a shorter last
// band once the depth map is in: 46.2 against 50.0 ms, interleaved runs.)
inline constexpr int kMaxBandRows = 32;
int band_rows(long row_bytes);

// Threads that render one picture's bands. They are started at once, so
// that a caller that still waits for the picture's size (a depth map's
// header) has them running by then: starting a dozen threads takes
// milliseconds on a busy machine.
class BandRenderer {
 public:
  // `jobs` threads (1: run() renders on the calling thread).
  explicit BandRenderer(int jobs);
  ~BandRenderer();  // no thread is left running
  BandRenderer(const BandRenderer&) = delete;
  BandRenderer& operator=(const BandRenderer&) = delete;

  // Renders rows 0..height-1; once. False when `emit` refused a band.
  bool run(long row_bytes, int height, const RenderRow& render, const EmitRows& emit);

 private:
  void work();
  void stop();

  std::mutex m_;
  std::condition_variable work_cv_, done_cv_;
  std::vector<std::thread> threads_;
  // The picture, set once by run().
  bool started_ = false;
  long row_bytes_ = 0;
  int height_ = 0, band_rows_ = 1, bands_ = 0, slots_ = 0;
  const RenderRow* render_ = nullptr;
  // The slots, one after another in whole huge pages: a few faults
  // instead of one for every 4 kB the renderers first write.
  base::HugeArray<std::uint8_t> buf_;
  std::size_t slot_bytes_ = 0;
  std::vector<int> ready_;  // the band finished in each slot
  int next_ = 0;            // the next band to hand out
  int written_ = 0;         // bands emitted so far
  bool stop_ = false;
};

// Renders rows 0..height-1 on `jobs` threads (1: all on this thread).
// False when `emit` refused a band; no thread is left running either way.
bool render_in_bands(long row_bytes, int height, int jobs, const RenderRow& render, const EmitRows& emit);

}  // namespace rds
