// A hint for big buffers that are filled once (a decoded picture): where
// the kernel gives transparent huge pages on request, they fault in 2 MB
// at a time instead of 4 kB, thousands of page faults fewer for a 4K
// depth map. Only a hint: nothing changes when it is not taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace base {

inline void advise_huge_pages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);  // whole huge pages inside
  const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the address of our own buffer, rounded
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Makes the pages of a buffer present without writing to it, from its
// end back to its start: a thread with nothing else to do can take the
// cost of fresh pages off one that is about to write the buffer from its
// start (safe while that one writes: the contents do not change).
inline void make_present_backwards(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t kStep = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~std::uintptr_t{4095};
  const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
  for (std::uintptr_t hi = end; hi > begin;) {
    const std::uintptr_t lo = hi - begin > kStep ? ((hi - 1) & ~(kStep - 1)) : begin;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): our own buffer's pages
    if (madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_POPULATE_WRITE) != 0) return;  // old kernel
    hi = lo;
  }
#else
  (void)data;
  (void)bytes;
#endif
}

struct FreeHugeArray {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using HugeArray = std::unique_ptr<T[], FreeHugeArray>;

// n uninitialised elements for a work buffer that is written through
// soon after: from 1 MB on, whole aligned huge pages (the size rounded up
// to them), since a fresh 4 kB page costs far more a byte than a huge one
// (a 4K depth map's inflater spent a fifth of its time faulting in its
// 1 MB ring).
template <class T>
HugeArray<T> make_huge_array(std::size_t n) {
  constexpr std::size_t kHuge = std::size_t{2} << 20, kSmall = 64;
  std::size_t bytes = n * sizeof(T);
  const std::size_t align = bytes >= kHuge / 2 ? kHuge : kSmall;
  bytes = (bytes + align - 1) / align * align;
  void* p = std::aligned_alloc(align, bytes == 0 ? align : bytes);
  if (!p) throw std::bad_alloc();
  if (align == kHuge) advise_huge_pages(p, bytes);
  return HugeArray<T>(static_cast<T*>(p));
}

}  // namespace base
