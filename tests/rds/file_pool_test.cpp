// Files side by side: how the threads are shared, every file made once,
// statuses in file order, workers told when nothing is left, and no new
// file started after a bad command line.
#include "rds/file_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>

namespace {

TEST(FilePool, SharesTheThreadsAmongTheFiles) {
  struct Case {
    int files, threads, at_once;
    std::vector<int> threads_each;
  };
  for (const Case& c : {Case{20, 15, 15, std::vector<int>(15, 1)}, Case{4, 15, 4, {4, 4, 4, 3}},
                        Case{1, 15, 1, {15}}, Case{3, 1, 1, {1}}, Case{2, 2, 2, {1, 1}}}) {
    const rds::FileShare s = rds::share_threads(c.files, c.threads);
    EXPECT_EQ(s.at_once, c.at_once) << c.files << " files on " << c.threads;
    EXPECT_EQ(s.threads, c.threads_each) << c.files << " files on " << c.threads;
  }
}

TEST(FilePool, MakesEveryFileOnceAndKeepsTheirOrder) {
  std::vector<std::atomic<int>> made(50);
  const auto statuses = rds::run_files(
      50, rds::share_threads(50, 6),
      [&](int i, int threads) {
        ++made[i];
        return threads == 1 && i % 7 == 3 ? 2 : 0;
      },
      1);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(made[i].load(), 1) << i;
    EXPECT_EQ(statuses[i], i % 7 == 3 ? 2 : 0) << i;
  }
}

// A worker with no file left to start says so once (it hands its memory
// back meanwhile), never while files are still waiting.
TEST(FilePool, EachWorkerGoesIdleOnceNoFileIsLeftToStart) {
  std::atomic<int> started{0}, idle{0};
  std::atomic<bool> early{false};
  rds::run_files(
      30, rds::share_threads(30, 4),
      [&](int, int) {
        ++started;
        return 0;
      },
      1,
      [&] {
        if (started.load() < 30) early = true;
        ++idle;
      });
  EXPECT_EQ(idle.load(), 4);
  EXPECT_FALSE(early.load());
}

TEST(FilePool, StartsNoFileAfterTheStopStatus) {
  std::atomic<int> started{0};
  const auto statuses = rds::run_files(
      100, rds::share_threads(100, 1),
      [&](int i, int) {
        ++started;
        return i == 4 ? 1 : 0;
      },
      1);
  EXPECT_EQ(started.load(), 5);
  EXPECT_EQ(statuses[4], 1);
}

}  // namespace
