#include "rds/prefault.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace rds {

Prefault::Prefault(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(page - 1);
  if (end <= begin + (std::uintptr_t{1} << 20)) return;  // not worth a thread
  thread_ = std::thread([begin, end] {
    // From the top, in the order the rows are filled, a megabyte at a time.
    constexpr std::uintptr_t kStep = std::uintptr_t{1} << 20;
    for (std::uintptr_t at = begin; at < end; at += kStep) {
      // NOLINTNEXTLINE(performance-no-int-to-ptr): an address inside our own buffer
      if (madvise(reinterpret_cast<void*>(at), std::min(kStep, end - at), MADV_POPULATE_WRITE) != 0) return;
    }
  });
#else
  (void)data;
  (void)bytes;
#endif
}

Prefault::~Prefault() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace rds
