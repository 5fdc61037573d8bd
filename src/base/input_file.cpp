#include "base/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace base {

InputOpen open_input_file(const char* path, std::FILE*& out) {
  out = nullptr;
  // O_NONBLOCK only for the open itself: opening a FIFO would otherwise
  // wait for a writer, for ever and deaf to signals.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return InputOpen::kCannotOpen;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int e = errno;
    close(fd);
    errno = e;
    return InputOpen::kCannotOpen;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return InputOpen::kNotRegular;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || (out = fdopen(fd, "rb")) == nullptr) {
    const int e = errno;
    close(fd);
    errno = e;
    return InputOpen::kCannotOpen;
  }
  return InputOpen::kOk;
}

}  // namespace base
