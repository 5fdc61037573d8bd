// A stretch of a regular file in memory, for reading a picture without a
// stream: mapped from the page cache in one call, so there is nothing to
// copy and no fresh memory to fault in.
#pragma once

#include <cstddef>
#include <cstdint>

struct sigaction;

namespace base {

class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  // Maps `length` bytes of the open file `fd` from `offset`. False (errno
  // set) when the system refuses; the caller then reads another way.
  bool map(int fd, long long offset, std::size_t length);
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

  // Runs `read(context)` over the mapping. Should the file shrink under
  // it (another program truncating it), the pages past its new end vanish
  // and touching them would kill the process: then `read` is cut short and
  // the result is false. `read` must own nothing that needs destroying.
  // One at a time: the handler is the process's.
  static bool guarded(void (*read)(void* context), void* context);

  // The same on many threads at once: while a ThreadGuards lives (made on
  // by the thread that starts the others), guarded_here cuts short only
  // the call on the thread that touched a vanished page.
  class ThreadGuards {
   public:
    explicit ThreadGuards(bool on);
    ThreadGuards(const ThreadGuards&) = delete;
    ThreadGuards& operator=(const ThreadGuards&) = delete;
    ~ThreadGuards();

   private:
    bool on_;
    struct sigaction* before_;
  };
  static bool guarded_here(void (*read)(void* context), void* context);

 private:
  void* base_ = nullptr;
  std::size_t mapped_ = 0;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace base
