// Pages of a fresh buffer made present on a thread of its own while the
// buffer is being filled: a first write to a page costs a fault, which on
// a virtual machine takes about a microsecond a kilobyte, and the thread
// that fills a 4K depth map would otherwise spend more time faulting than
// working. The kernel leaves pages already written alone, so the two
// threads need no coordination. Nothing happens where the kernel lacks it.
#pragma once

#include <cstddef>
#include <thread>

namespace rds {

class Prefault {
 public:
  Prefault() = default;
  Prefault(void* data, std::size_t bytes);
  ~Prefault();
  Prefault(const Prefault&) = delete;
  Prefault& operator=(const Prefault&) = delete;

 private:
  std::thread thread_;
};

}  // namespace rds
