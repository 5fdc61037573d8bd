/*
 * Reads descriptor 0 to its end into one growing buffer, turns down an empty or over-long input,
 * then opens a seekable stdio stream over those bytes and returns both in one heap object.
 */
#include "base/standard_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace base {

Result<std::unique_ptr<HeldInput>> read_standard_input(std::size_t limit) {
  auto held = std::make_unique<HeldInput>();
  std::vector<std::uint8_t>& bytes = held->bytes;
  // A file given with `<` says its size: one allocation. One byte more
  // than the limit tells a longer input.
  std::size_t size = std::size_t{1} << 20;
  struct stat st {};
  // The spare byte avoids a doubling at the end: 5000 bytes go into a buffer of 5001, which is not
  // full, so the next read returns 0 and ends the loop.
  if (fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    size = static_cast<std::size_t>(st.st_size) + 1;
  bytes.resize(std::min(size, limit + 1));
  std::size_t used = 0;
  for (;;) {
    // Room is made before reading, since a read of length 0 would return 0 and pass for the end.
    if (used == bytes.size()) {
      if (used > limit)
        return Error("standard input holds more than " + std::to_string(limit >> 20) +
                     " MiB; give so large a picture as a file");
      bytes.resize(std::min(limit + 1, bytes.size() * 2));
    }
    const ssize_t n = ::read(STDIN_FILENO, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error(std::string("cannot read standard input: ") + std::strerror(errno));
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used == 0) return Error("standard input is empty");
  bytes.resize(used);
  // The stream keeps a pointer into `bytes`, so it is opened after the last resize.
  held->stream.reset(fmemopen(bytes.data(), bytes.size(), "rb"));
  if (!held->stream) return Error(std::string("cannot read standard input: ") + std::strerror(errno));
  return held;
}

}  // namespace base
