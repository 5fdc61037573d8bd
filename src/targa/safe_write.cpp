#include "targa/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace tessaro {

namespace {

bool copy_path(char* out, const char* in) {
  const std::size_t n = std::strlen(in);
  if (n + 1 > kSafePathSize) return false;
  std::memcpy(out, in, n + 1);
  return true;
}

// Without this, a write past the file-size limit would kill the program
// instead of failing with EFBIG.
void ignore_file_size_signal() {
  static bool done = false;
  if (!done) {
    std::signal(SIGXFSZ, SIG_IGN);
    done = true;
  }
}

}  // namespace

bool safe_open(SafeFile& f, const char* path) {
  f = SafeFile{};
  ignore_file_size_signal();
  if (!copy_path(f.target, path) || f.target[0] == 0) return false;

  // An existing name is written through a symbolic link, as opening it for
  // writing would; what is there must be a writable regular file.
  mode_t mode;
  struct stat st;
  if (stat(f.target, &st) == 0) {
    if (!S_ISREG(st.st_mode) || access(f.target, W_OK) != 0) return false;
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr || !copy_path(f.target, resolved)) return false;
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }

  // The temporary name: ".NAME.XXXXXX" in the target's directory.
  const char* slash = std::strrchr(f.target, '/');
  const std::size_t dirlen = slash ? static_cast<std::size_t>(slash - f.target + 1) : 0;
  const char* base = f.target + dirlen;
  if (dirlen + 1 + std::strlen(base) + 7 + 1 > kSafePathSize) return false;
  std::memcpy(f.temp, f.target, dirlen);
  f.temp[dirlen] = '.';
  std::strcpy(f.temp + dirlen + 1, base);
  std::strcat(f.temp, ".XXXXXX");

  const int fd = mkostemp(f.temp, O_CLOEXEC);
  if (fd < 0) {
    f.temp[0] = 0;
    return false;
  }
  if (fchmod(fd, mode) != 0 || (f.stream = fdopen(fd, "wb")) == nullptr) {
    close(fd);
    unlink(f.temp);
    f.temp[0] = 0;
    return false;
  }
  return true;
}

void safe_write(SafeFile& f, const void* data, std::size_t size) {
  if (f.stream == nullptr || f.failed) return;
  if (std::fwrite(data, 1, size, f.stream) != size) f.failed = true;
}

bool safe_commit(SafeFile& f) {
  if (f.stream == nullptr) return false;
  bool ok = !f.failed && std::fflush(f.stream) == 0 && fsync(fileno(f.stream)) == 0;
  if (std::fclose(f.stream) != 0) ok = false;
  f.stream = nullptr;
  if (ok && std::rename(f.temp, f.target) != 0) ok = false;
  if (!ok) unlink(f.temp);
  f.temp[0] = 0;
  return ok;
}

void safe_discard(SafeFile& f) {
  if (f.stream != nullptr) {
    std::fclose(f.stream);
    f.stream = nullptr;
  }
  if (f.temp[0] != 0) unlink(f.temp);
  f.temp[0] = 0;
}

int safe_write_file(const char* path, const void* data, std::size_t size) {
  static SafeFile f;  // two path buffers: too large for the stack of a dialog
  if (!safe_open(f, path)) return kSaveCannotOpen;
  safe_write(f, data, size);
  return safe_commit(f) ? kSaveOk : kSaveWriteFailed;
}

}  // namespace tessaro
