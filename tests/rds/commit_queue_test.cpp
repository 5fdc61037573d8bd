// Commits left to their own threads: every one runs, up to the given
// number at once (commits side by side share the disk's journal write),
// and failures come back under their keys, in key order.
#include "rds/commit_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/deadline.h"

namespace {

TEST(CommitQueue, RunsEveryCommitSideBySideAndSaysWhichFailed) {
  support::within_seconds(30, [] {
    std::atomic<int> running{0}, most{0}, done{0};
    rds::CommitQueue queue(4);
    for (int i = 0; i < 12; ++i)
      queue.add(11 - i, [&, i] {
        const int now = ++running;
        for (int m = most.load(); now > m && !most.compare_exchange_weak(m, now);) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a flush waiting for the disk
        --running;
        ++done;
        return i % 5 == 0 ? "commit " + std::to_string(i) + " failed" : std::string();
      });
    const auto failures = queue.finish();
    EXPECT_EQ(done.load(), 12);
    EXPECT_GT(most.load(), 1);  // not one after another
    EXPECT_LE(most.load(), 4);
    ASSERT_EQ(failures.size(), 3u);  // 0, 5 and 10, under the keys 11, 6 and 1
    EXPECT_EQ(failures[0], std::make_pair(1, std::string("commit 10 failed")));
    EXPECT_EQ(failures[1], std::make_pair(6, std::string("commit 5 failed")));
    EXPECT_EQ(failures[2], std::make_pair(11, std::string("commit 0 failed")));
    // The queue goes on after a finish, and its end waits for the rest.
    queue.add(20, [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++done;
      return std::string();
    });
  });
}

TEST(CommitQueue, EndsWithNothingToDo) {
  support::within_seconds(30, [] {
    rds::CommitQueue queue(8);
    EXPECT_TRUE(queue.finish().empty());
  });
}

}  // namespace
