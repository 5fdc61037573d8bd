#include "rds/band_render.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace rds {

namespace {

// About a quarter of a megabyte a band: big enough that a thread works a
// while on each, small enough that they all stay in cache-sized pieces.
constexpr long kBandBytes = 1L << 18;

}  // namespace

int band_rows(long row_bytes) {
  return static_cast<int>(std::clamp(kBandBytes / std::max(row_bytes, 1L), 1L, long{kMaxBandRows}));
}

bool render_in_bands(long row_bytes, int height, int jobs, const RenderRow& render, const EmitRows& emit) {
  const int band_rows = rds::band_rows(row_bytes);
  const int bands = (height + band_rows - 1) / band_rows;
  const auto band_count = [&](int b) { return std::min(band_rows, height - b * band_rows); };
  jobs = std::clamp(jobs, 1, std::max(bands, 1));

  if (jobs == 1) {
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
  const int slots = std::min(bands, 2 * jobs);
  std::vector<std::vector<std::uint8_t>> buf(static_cast<std::size_t>(slots));
  for (auto& s : buf) s.resize(static_cast<std::size_t>(row_bytes) * band_rows);
  std::vector<int> ready(static_cast<std::size_t>(slots), -1);  // the band finished in each slot
  std::mutex m;
  std::condition_variable work_cv, done_cv;
  int next = 0;     // the next band to hand out
  int written = 0;  // bands emitted so far
  bool stop = false;

  const auto worker = [&] {
    for (;;) {
      int b;
      {
        std::unique_lock lock(m);
        work_cv.wait(lock, [&] { return stop || next >= bands || next < written + slots; });
        if (stop || next >= bands) return;
        b = next++;
      }
      std::uint8_t* out = buf[static_cast<std::size_t>(b % slots)].data();
      const int n = band_count(b);
      for (int i = 0; i < n; ++i) render(b * band_rows + i, out + static_cast<std::size_t>(i) * row_bytes);
      {
        std::lock_guard lock(m);
        ready[static_cast<std::size_t>(b % slots)] = b;
      }
      done_cv.notify_one();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(jobs));
  for (int t = 0; t < jobs; ++t) threads.emplace_back(worker);

  bool ok = true;
  for (int b = 0; b < bands && ok; ++b) {
    const std::size_t slot = static_cast<std::size_t>(b % slots);
    {
      std::unique_lock lock(m);
      done_cv.wait(lock, [&] { return ready[slot] == b; });
    }
    ok = emit(b * band_rows, buf[slot].data(), band_count(b));
    {
      std::lock_guard lock(m);
      written = b + 1;
      if (!ok) stop = true;
    }
    work_cv.notify_all();
  }
  {
    std::lock_guard lock(m);
    stop = true;
  }
  work_cv.notify_all();
  for (auto& t : threads) t.join();
  return ok;
}

}  // namespace rds
