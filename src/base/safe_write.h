// Replacing a file only when the new one is complete: the bytes go to a
// temporary file next to the target, which is renamed over the target at
// the end (flushed to disk first when it replaces a file with bytes in
// it). A failure at any step removes the temporary file and leaves an
// existing target as it was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "base/result.h"

namespace base {

inline constexpr int kSafePathSize = 4096;

// What every writer says when the bytes did not all reach the file.
inline constexpr const char* kWritingFailed = "writing failed (disk full or file too large?)";
// The same for a file written through safe_open: "NAME: writing failed
// (...); nothing was replaced".
inline std::string writing_failed(const std::string& name) {
  return name + ": " + kWritingFailed + "; nothing was replaced";
}

// Why safe_open failed.
enum class SafeOpenProblem {
  kNone,
  kIsDirectory,     // the name is a directory
  kNotRegularFile,  // a device, FIFO or socket
  kNoDirectory,     // the directory the name is in does not exist
  kCannotCreate,    // the directory exists but takes no new files (/proc)
  kNoPermission,    // the file or its directory may not be written
  kOther,           // errno says what
};

struct SafeFile {
  std::FILE* stream = nullptr;
  bool failed = false;  // a write went wrong; commit will refuse
  SafeOpenProblem problem = SafeOpenProblem::kNone;
  int error_number = 0;  // errno of the failed step, for kOther
  char target[kSafePathSize] = {};
  char temp[kSafePathSize] = {};
  int watch = -1;  // the signal handler's slot for `temp`
};

// Opens the temporary file for `path` (a host path). False when the file
// cannot be created there, or an existing target may not be written; then
// `problem` says why. The temporary name is ".NAME.XXXXXX" in the target's
// directory, NAME cut short where the whole would be too long a file name.
bool safe_open(SafeFile& f, const char* path);
// What went wrong, for a message: "is a directory" and the like.
const char* safe_open_problem_text(SafeOpenProblem problem, int error_number);
// Appends bytes; remembers a short write for commit.
void safe_write(SafeFile& f, const void* data, std::size_t size);
// Flushes, syncs (when it replaces bytes), closes and renames. False (and
// nothing replaced, no temporary left) if any of it failed or an earlier
// write did.
bool safe_commit(SafeFile& f);
// Gives up: closes and removes the temporary file.
void safe_discard(SafeFile& f);

// "NAME: cannot write there: WHY", for a safe_open of `f` that failed.
std::string cannot_write_there(const std::string& name, const SafeFile& f);

// Opens, writes the whole buffer and commits. The Error is the whole line
// (cannot_write_there, or writing_failed); its code is the SafeOpenProblem
// when the file could not be opened, 0 when the bytes did not all get there.
Result<> safe_write_file(const std::string& path, const void* data, std::size_t size);

// For a command that runs no event loop: SIGINT, SIGTERM, SIGHUP and
// SIGQUIT remove the temporary files being written (up to 64 at once, from
// any threads), then end the program as
// the signal would have (an existing target stays as it was). The
// interactive program does not use this: there a signal only asks the
// program to end at its next input read.
void safe_remove_temporary_on_signals();
// Removes the temporary files of the writes that are still open (for a
// program that ends in the middle of them). Safe to call at any time.
void safe_remove_pending_temporary();

}  // namespace base
