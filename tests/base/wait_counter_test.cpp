// The counter the pipeline's threads wait on: what is written before a
// publish is seen by every waiter the publish lets go, on the spinning
// path and on the sleeping one, and no waiter sleeps through a publish or
// a poke.
#include "base/wait_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "support/deadline.h"

namespace {

// 0: straight to the futex; the default: the spin first.
class WaitCounterPaths : public testing::TestWithParam<int> {};

// A producer hands values over one by one through plain memory; three
// consumers each wait for every value in turn and must see it written.
TEST_P(WaitCounterPaths, WhatIsWrittenBeforeAPublishIsSeen) {
  const int spins = GetParam();
  constexpr std::uint32_t kCount = 3000;
  support::within_seconds(60, [&] {
    std::vector<std::uint32_t> data(kCount + 1, 0);  // not atomic: the counter orders it
    base::WaitCounter counter;
    std::vector<std::thread> consumers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 3; ++t)
      consumers.emplace_back([&] {
        for (std::uint32_t i = 1; i <= kCount; ++i) {
          const std::uint32_t v = counter.await([&](std::uint32_t v) { return v >= i; }, spins);
          if (v < i || data[i] != i * 7 + 1) wrong.fetch_add(1);
        }
      });
    for (std::uint32_t i = 1; i <= kCount; ++i) {
      data[i] = i * 7 + 1;
      counter.publish(i);
    }
    for (auto& t : consumers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(counter.load(), kCount);
  });
}

// Many threads asleep on one counter all wake for one publish.
TEST_P(WaitCounterPaths, OnePublishWakesEveryWaiter) {
  const int spins = GetParam();
  support::within_seconds(60, [&] {
    for (int round = 0; round < 50; ++round) {
      base::WaitCounter counter;
      std::atomic<int> woken{0};
      std::vector<std::thread> waiters;
      for (int t = 0; t < 6; ++t)
        waiters.emplace_back([&] {
          counter.await([](std::uint32_t v) { return v == 1; }, spins);
          woken.fetch_add(1);
        });
      counter.publish(1);
      for (auto& t : waiters) t.join();
      EXPECT_EQ(woken.load(), 6);
    }
  });
}

// A stop flag beside the counter: a poke after setting it lets every
// waiter go, however the poke falls between a waiter's look at the flag
// and its sleep (a poke that did not move the value would be slept
// through now and then).
TEST_P(WaitCounterPaths, APokeAfterAStopFlagIsNeverSleptThrough) {
  const int spins = GetParam();
  support::within_seconds(120, [&] {
    for (int round = 0; round < 500; ++round) {
      base::WaitCounter counter;
      std::atomic<bool> stop{false};
      std::thread waiter([&] {
        counter.await([&](std::uint32_t v) { return v >= 1000000 || stop.load(std::memory_order_relaxed); },
                      spins);
      });
      if (round % 2) std::this_thread::yield();
      stop.store(true, std::memory_order_relaxed);
      counter.poke();
      waiter.join();
    }
  });
}

// The same at the worst moment, made to happen: the stop flag is set and
// poked (or the value published) after the waiter's last look and before
// it sleeps.
TEST_P(WaitCounterPaths, ALetGoBetweenTheLastLookAndTheSleepIsNotSleptThrough) {
  const int spins = GetParam();
  for (bool publish : {false, true})
    support::within_seconds(30, [&] {
      base::WaitCounter counter;
      std::atomic<bool> stop{false};
      int looks = 0;
      counter.await(
          [&](std::uint32_t v) {
            if (v >= 5 || stop.load()) return true;
            if (looks++ == spins) {  // the first look on the sleeping path
              std::thread([&] {
                if (publish) {
                  counter.publish(5);
                } else {
                  stop.store(true);
                  counter.poke();
                }
              }).join();
            }
            return false;
          },
          spins);
    });
}

INSTANTIATE_TEST_SUITE_P(Paths, WaitCounterPaths, testing::Values(0, 12000),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == 0 ? std::string("Sleeping") : std::string("Spinning");
                         });

}  // namespace
