// A counter that threads wait on until it gets far enough: a short spin
// (the other side is usually microseconds away), then asleep in the
// kernel. Built on the futex directly because the standard library's
// atomic wait yields in a loop before it sleeps and wakes every waiter
// that shares a hash bucket, which cost more system time than the work.
#pragma once

#include <atomic>
#include <cstdint>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace base {

class WaitCounter {
 public:
  std::uint32_t load() const { return value_.load(std::memory_order_acquire); }

  // Sets the value and wakes the waiters, if any.
  void publish(std::uint32_t v) {
    value_.store(v, std::memory_order_seq_cst);
    if (waiters_.load(std::memory_order_seq_cst) > 0) wake();
  }
  // Wakes every waiter to look again (a stop flag beside the counter):
  // the value moves by one so that no waiter can sleep through it.
  void poke() {
    value_.fetch_add(1, std::memory_order_seq_cst);
    wake();
  }

  // Returns the first value seen for which ready(value) holds. Spins for
  // up to `spins` pauses first (the default is about half a millisecond:
  // waking a sleeping thread costs the waker tens of microseconds on a
  // virtual machine, more than the short waits between pipeline stages).
  template <class Ready>
  std::uint32_t await(Ready ready, int spins = kSpins) {
    for (; spins > 0; --spins) {
      const std::uint32_t v = load();
      if (ready(v)) return v;
      relax();
    }
    waiters_.fetch_add(1, std::memory_order_seq_cst);
    std::uint32_t v;
    while (!ready(v = value_.load(std::memory_order_seq_cst))) sleep(v);
    waiters_.fetch_sub(1, std::memory_order_seq_cst);
    return v;
  }

 private:
  static constexpr int kSpins = 12000;

  static void relax() {
#if defined(__SSE2__)
    _mm_pause();
#endif
  }
#if defined(__linux__)
  // Sleeps unless the value has moved on from v.
  void sleep(std::uint32_t v) {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&value_), FUTEX_WAIT_PRIVATE, v, nullptr, nullptr, 0);
  }
  void wake() {
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&value_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
  }
#else
  void sleep(std::uint32_t v) {
    value_.wait(v);
  }
  void wake() {
    value_.notify_all();
  }
#endif

  std::atomic<std::uint32_t> value_{0};
  std::atomic<std::uint32_t> waiters_{0};
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
};

}  // namespace base
