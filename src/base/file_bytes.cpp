#include "base/file_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>

namespace base {

namespace {

sigjmp_buf shrunk;

void on_bus_error(int) {
  siglongjmp(shrunk, 1);
}

}  // namespace

FileBytes::~FileBytes() {
  if (base_ != nullptr) munmap(base_, mapped_);
}

bool FileBytes::map(int fd, long long offset, std::size_t length) {
  const long page = sysconf(_SC_PAGESIZE);
  const long long start = offset / page * page;
  const auto lead = static_cast<std::size_t>(offset - start);
  if (length == 0) return false;
  // MAP_POPULATE: every page in one go rather than a fault per few pages.
  void* p = mmap(nullptr, lead + length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, start);
  if (p == MAP_FAILED) return false;
  base_ = p;
  mapped_ = lead + length;
  data_ = static_cast<const std::uint8_t*>(p) + lead;
  size_ = length;
  return true;
}

bool FileBytes::guarded(void (*read)(void* context), void* context) {
  struct sigaction ours {};
  struct sigaction before {};
  ours.sa_handler = on_bus_error;
  ours.sa_flags = SA_NODEFER;  // left by a jump, so nothing stays blocked
  sigemptyset(&ours.sa_mask);
  if (sigaction(SIGBUS, &ours, &before) != 0) return false;
  // No signal mask to save: that would cost a system call.
  if (sigsetjmp(shrunk, 0) != 0) {
    sigaction(SIGBUS, &before, nullptr);
    return false;
  }
  read(context);
  sigaction(SIGBUS, &before, nullptr);
  return true;
}

}  // namespace base
