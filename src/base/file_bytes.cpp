#include "base/file_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>

namespace base {

namespace {

// The jump of the guarded read running on this thread, if any.
thread_local sigjmp_buf* shrunk = nullptr;

void on_bus_error(int) {
  if (shrunk != nullptr) siglongjmp(*shrunk, 1);
  // Not ours: the fault happens again, now with the default action.
  signal(SIGBUS, SIG_DFL);
}

struct sigaction guard_before {};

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
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    shrunk = nullptr;
    sigaction(SIGBUS, &before, nullptr);
    return false;
  }
  shrunk = &jump;
  read(context);
  shrunk = nullptr;
  sigaction(SIGBUS, &before, nullptr);
  return true;
}

FileBytes::ThreadGuards::ThreadGuards(bool on) : on_(on), before_(&guard_before) {
  if (!on_) return;
  struct sigaction ours {};
  ours.sa_handler = on_bus_error;
  ours.sa_flags = SA_NODEFER;
  sigemptyset(&ours.sa_mask);
  on_ = sigaction(SIGBUS, &ours, before_) == 0;
}

FileBytes::ThreadGuards::~ThreadGuards() {
  if (on_) sigaction(SIGBUS, before_, nullptr);
}

bool FileBytes::guarded_here(void (*read)(void* context), void* context) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    shrunk = nullptr;
    return false;
  }
  shrunk = &jump;
  read(context);
  shrunk = nullptr;
  return true;
}

}  // namespace base
