#include "base/safe_write.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "base/flush_choice.h"

namespace base {

namespace {

// The temporary files being written, for the signal handler: several at
// once, from any thread (a slot is claimed with an atomic exchange; the
// handler reads the states, which are lock-free).
constexpr int kWatched = 64;
char g_signal_temp[kWatched][kSafePathSize];
// 0 free, 1 being named, 2 watched, 3 its file being made (the name not
// known yet)
std::atomic<int> g_signal_state[kWatched];
constexpr int kBeingMade = 3;

// A signal is taken by any thread not blocking it, also while another is
// between making a temporary file and recording its name: the handler
// waits for those (at most 2 s, in case one was stopped there) and then
// removes every file it knows.
extern "C" void remove_temporary_and_end(int sig) {
  timespec start{}, now{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (int i = 0; i < kWatched; ++i)
    while (g_signal_state[i].load() == kBeingMade && clock_gettime(CLOCK_MONOTONIC, &now) == 0 &&
           now.tv_sec - start.tv_sec < 2) {
    }
  for (int i = 0; i < kWatched; ++i)
    if (g_signal_state[i].load() == 2) unlink(g_signal_temp[i]);
  signal(sig, SIG_DFL);
  raise(sig);
}

// A slot for a temporary file about to be made; -1 when all are taken.
int claim_slot() {
  for (int i = 0; i < kWatched; ++i) {
    int free = 0;
    if (g_signal_state[i].compare_exchange_strong(free, kBeingMade)) return i;
  }
  return -1;
}

// The claimed slot now watches `temp` (or is given back when no file was
// made).
void watch_temporary(int slot, const char* temp, bool made) {
  if (slot < 0) return;
  if (made) std::memcpy(g_signal_temp[slot], temp, std::strlen(temp) + 1);
  g_signal_state[slot].store(made ? 2 : 0);
}

void forget_temporary(SafeFile& f) {
  if (f.watch >= 0) g_signal_state[f.watch].store(0);
  f.watch = -1;
}

SafeOpenProblem problem_of(int e) {
  switch (e) {
    case EISDIR:
      return SafeOpenProblem::kIsDirectory;
    case ENOENT:
    case ENOTDIR:
      return SafeOpenProblem::kNoDirectory;
    case EACCES:
    case EPERM:
    case EROFS:
      return SafeOpenProblem::kNoPermission;
    default:
      return SafeOpenProblem::kOther;
  }
}

bool fail(SafeFile& f, int e) {
  f.problem = problem_of(e);
  f.error_number = e;
  return false;
}

// The byte count of the longest start of `name` that fits `room` bytes
// without cutting a UTF-8 sequence.
std::size_t fitting_prefix(const char* name, std::size_t room) {
  std::size_t n = std::strlen(name);
  if (n <= room) return n;
  n = room;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return n;
}

bool copy_path(char* out, const char* in) {
  const std::size_t n = std::strlen(in);
  if (n + 1 > kSafePathSize) return false;
  std::memcpy(out, in, n + 1);
  return true;
}

// Without this, a write past the file-size limit would kill the program
// instead of failing with EFBIG.
// Frame writers open their files on several threads at once: the set-up
// is a static's initialiser, which C++ runs once however many threads ask.
void ignore_file_size_signal() {
  [[maybe_unused]] static const bool done = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}

// Whether renaming over `target` would replace bytes that a crash could
// cost. Only then is the new file flushed first: a file under a new name
// (or over an empty one) has nothing to lose, and is left to the kernel's
// writeback as any other program's new file is, since a flush is a trip
// to the disk (2 to 7 ms where there is no journal). Asked just before the
// rename, so that a file another program made meanwhile counts too.
bool replaces_data(const char* target) {
  struct stat st;
  return stat(target, &st) == 0 && st.st_size > 0;
}

}  // namespace

bool safe_open(SafeFile& f, const char* path) {
  f = SafeFile{};
  ignore_file_size_signal();
  if (!copy_path(f.target, path) || f.target[0] == 0) return fail(f, path[0] == 0 ? ENOENT : ENAMETOOLONG);
  const std::size_t length = std::strlen(f.target);
  if (f.target[length - 1] == '/') return fail(f, EISDIR);

  // An existing name is written through a symbolic link, as opening it for
  // writing would; what is there must be a writable regular file.
  mode_t mode;
  struct stat st;
  if (stat(f.target, &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(f, EISDIR);
    if (!S_ISREG(st.st_mode)) {
      f.problem = SafeOpenProblem::kNotRegularFile;
      return false;
    }
    if (access(f.target, W_OK) != 0) return fail(f, errno);
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) return fail(f, errno);
    if (!copy_path(f.target, resolved)) return fail(f, ENAMETOOLONG);
    mode = st.st_mode & 07777;
  } else {
    if (errno != ENOENT) return fail(f, errno);
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }

  // The temporary name: ".NAME.XXXXXX" in the target's directory, with
  // NAME cut so that the whole stays a valid file name.
  const char* slash = std::strrchr(f.target, '/');
  const std::size_t dirlen = slash ? static_cast<std::size_t>(slash - f.target + 1) : 0;
  const char* base = f.target + dirlen;
  const std::size_t kept = fitting_prefix(base, NAME_MAX - 8);
  if (dirlen + 1 + kept + 7 + 1 > kSafePathSize) return fail(f, ENAMETOOLONG);
  std::memcpy(f.temp, f.target, dirlen);
  f.temp[dirlen] = '.';
  std::memcpy(f.temp + dirlen + 1, base, kept);
  std::strcpy(f.temp + dirlen + 1 + kept, ".XXXXXX");

  // A signal between creating the temporary file and recording its name
  // would leave the file behind: this thread takes none meanwhile, and a
  // handler on another thread waits for the slot (remove_temporary_and_end).
  sigset_t interrupting, before;
  sigemptyset(&interrupting);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&interrupting, s);
  pthread_sigmask(SIG_BLOCK, &interrupting, &before);
  const int slot = claim_slot();
  const int fd = mkostemp(f.temp, O_CLOEXEC);
  const int create_error = errno;
  watch_temporary(slot, f.temp, fd >= 0);
  if (fd >= 0) f.watch = slot;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (fd < 0) {
    // The directory part of the temporary name, to tell a missing
    // directory from one that exists but makes no files.
    f.temp[dirlen] = 0;
    struct stat dir;
    const bool dir_exists = stat(dirlen > 0 ? f.temp : ".", &dir) == 0 && S_ISDIR(dir.st_mode);
    f.temp[0] = 0;
    if (create_error == ENOENT && dir_exists) {
      f.problem = SafeOpenProblem::kCannotCreate;
      f.error_number = create_error;
      return false;
    }
    return fail(f, create_error);
  }
  if (fchmod(fd, mode) != 0 || (f.stream = fdopen(fd, "wb")) == nullptr) {
    const int e = errno;
    close(fd);
    unlink(f.temp);
    forget_temporary(f);
    f.temp[0] = 0;
    return fail(f, e);
  }
  return true;
}

void safe_write(SafeFile& f, const void* data, std::size_t size) {
  if (f.stream == nullptr || f.failed) return;
  if (std::fwrite(data, 1, size, f.stream) != size) f.failed = true;
}

bool safe_commit(SafeFile& f) {
  if (f.stream == nullptr) return false;
  bool ok =
      !f.failed && std::fflush(f.stream) == 0 && (!replaces_data(f.target) || flush_file(fileno(f.stream)));
  if (std::fclose(f.stream) != 0) ok = false;
  f.stream = nullptr;
  if (ok && std::rename(f.temp, f.target) != 0) ok = false;
  if (!ok) unlink(f.temp);
  forget_temporary(f);
  f.temp[0] = 0;
  return ok;
}

void safe_discard(SafeFile& f) {
  if (f.stream != nullptr) {
    std::fclose(f.stream);
    f.stream = nullptr;
  }
  if (f.temp[0] != 0) unlink(f.temp);
  forget_temporary(f);
  f.temp[0] = 0;
}

const char* safe_open_problem_text(SafeOpenProblem problem, int error_number) {
  switch (problem) {
    case SafeOpenProblem::kNone:
      return "no problem";
    case SafeOpenProblem::kIsDirectory:
      return "is a directory";
    case SafeOpenProblem::kNotRegularFile:
      return "is not a regular file (a device, FIFO or socket)";
    case SafeOpenProblem::kNoDirectory:
      return "its directory does not exist";
    case SafeOpenProblem::kNoPermission:
      return "permission denied";
    case SafeOpenProblem::kCannotCreate:
      return "no files can be made in its directory";
    case SafeOpenProblem::kOther:
      break;
  }
  return std::strerror(error_number);
}

void safe_remove_pending_temporary() {
  for (int i = 0; i < kWatched; ++i) {
    int watched = 2;
    if (g_signal_state[i].compare_exchange_strong(watched, 1)) {
      unlink(g_signal_temp[i]);
      g_signal_state[i].store(0);
    }
  }
}

void safe_remove_temporary_on_signals() {
  struct sigaction sa {};
  sa.sa_handler = remove_temporary_and_end;
  sigemptyset(&sa.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&sa.sa_mask, s);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaction(s, &sa, nullptr);
  }
}

std::string cannot_write_there(const std::string& name, const SafeFile& f) {
  return name + ": cannot write there: " + safe_open_problem_text(f.problem, f.error_number);
}

Result<> safe_write_file(const std::string& path, const void* data, std::size_t size) {
  SafeFile f;
  if (!safe_open(f, path.c_str())) return Error(cannot_write_there(path, f), static_cast<int>(f.problem));
  safe_write(f, data, size);
  if (!safe_commit(f)) return Error(writing_failed(path));
  return {};
}

}  // namespace base
