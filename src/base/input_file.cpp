/*
 * open_input_file opens first and examines the descriptor afterwards, so the type and size belong
 * to the very file that will be read. Each failure before fdopen succeeds closes the descriptor by
 * hand; from then on the stream owns it. read_input_head builds on this, and read_whole relies on
 * the recorded size.
 */
#include "base/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace base {

namespace {

Error cannot_open(int error_number) {
  return Error(std::string("cannot open: ") + std::strerror(error_number), error_number);
}

}  // namespace

Result<InputFile> open_input_file(const std::string& path) {
  // O_NONBLOCK only for the open itself: opening a FIFO would otherwise
  // wait for a writer, for ever and deaf to signals.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return cannot_open(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // close may change errno, so it is saved first, here and in the failures below.
    const int e = errno;
    close(fd);
    return cannot_open(e);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return Error("not a regular file", kNotRegularFile);
  }
  InputFile file;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int e = errno;
    close(fd);
    return cannot_open(e);
  }
  file.stream.reset(fdopen(fd, "rb"));
  if (!file.stream) {
    const int e = errno;
    close(fd);
    return cannot_open(e);
  }
  file.size = static_cast<std::uint64_t>(st.st_size);
  return file;
}

Result<std::size_t> read_input_head(const std::string& path, std::uint8_t* head, std::size_t n) {
  auto file = open_input_file(path);
  if (!file) return file.error();
  return std::fread(head, 1, n, file->get());
}

Result<std::vector<std::uint8_t>> read_whole(const InputFile& file) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size));
  // A file that shrank after opening comes up short and gives an error; bytes added since are not
  // read.
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
    return Error(std::string("read error: ") + std::strerror(errno));
  return bytes;
}

}  // namespace base
