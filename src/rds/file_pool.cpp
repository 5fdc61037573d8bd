/*
 * Splits a thread budget among files, then runs them on workers that take the next index from a
 * shared counter, the calling thread being one of them.
 */
#include "rds/file_pool.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace rds {

FileShare share_threads(int files, int threads) {
  FileShare share;
  share.at_once = std::max(1, std::min(files, threads));
  share.threads.assign(static_cast<std::size_t>(share.at_once), std::max(1, threads / share.at_once));
  // 8 threads over 3 files: each gets 2, then the remainder 2 makes it 3, 3, 2.
  for (int i = 0; i < threads % share.at_once && threads > share.at_once; ++i) ++share.threads[i];
  return share;
}

std::vector<int> run_files(int files, const FileShare& share, const std::function<int(int, int)>& make,
                           int stop_status, const std::function<void()>& idle) {
  std::vector<int> status(static_cast<std::size_t>(files), 0);
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  const auto work = [&](int threads) {
    for (int i; !stop.load() && (i = next.fetch_add(1)) < files;) {
      status[i] = make(i, threads);
      // Files already started still run to their end; those not started keep status 0.
      if (status[i] == stop_status) stop.store(true);
    }
    if (idle) idle();
  };
  if (share.at_once == 1) {
    work(share.threads[0]);
    return status;
  }
  std::vector<std::jthread> workers;
  for (int w = 1; w < share.at_once; ++w) workers.emplace_back(work, share.threads[w]);
  work(share.threads[0]);
  workers.clear();  // joined before the statuses are read
  return status;
}

}  // namespace rds
