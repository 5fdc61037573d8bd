// Work shared among threads in chunks taken from a counter.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace render {

// Calls work(chunk, thread) for chunk 0..chunks-1 on `threads` threads
// (the calling thread is one of them); thread is 0..threads-1.
template <class Work>
void parallel_chunks(std::size_t chunks, int threads, const Work& work) {
  threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)),
                                                   std::max<std::size_t>(chunks, 1)));
  std::atomic<std::size_t> next{0};
  const auto run = [&](int t) {
    for (std::size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) work(c, t);
  };
  std::vector<std::jthread> pool;
  pool.reserve(static_cast<std::size_t>(threads - 1));
  for (int t = 1; t < threads; ++t) pool.emplace_back(run, t);
  run(0);
}

}  // namespace render
