// For tests of threads that might wait for ever: the work runs on a
// thread of its own, and if it has not ended within the time given the
// whole test program ends at once with the test's name, instead of
// hanging the suite until ctest gives up on it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <utility>

namespace support {

template <class Work>
void within_seconds(int seconds, Work work) {
  std::packaged_task<void()> task(std::move(work));
  std::future<void> done = task.get_future();
  std::thread worker(std::move(task));
  if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "%s.%s: still waiting after %d s, a thread waits for ever\n",
                 info ? info->test_suite_name() : "?", info ? info->name() : "?", seconds);
    std::fflush(stderr);
    std::_Exit(124);
  }
  worker.join();
  done.get();  // rethrows what the work threw
}

}  // namespace support
