// Safe writes from several threads at once, as the frame writers make
// them: each file whole under its name, and (under ThreadSanitizer) no
// race in the set-up the first write of a process does.
#include <gtest/gtest.h>

#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "base/safe_write.h"
#include "support/run.h"

namespace {

TEST(SafeWriteThreads, FirstWritesOfAProcessSideBySide) {
  support::TempDir dir;
  constexpr int kThreads = 8;
  std::barrier start(kThreads);
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      const std::string text = "frame " + std::to_string(i);
      start.arrive_and_wait();
      if (auto r =
              base::safe_write_file((dir / ("f" + std::to_string(i))).string(), text.data(), text.size());
          !r)
        failures[i] = r.error().message();
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(failures[i], "") << i;
    EXPECT_EQ(dir.read("f" + std::to_string(i)), "frame " + std::to_string(i));
  }
}

}  // namespace
