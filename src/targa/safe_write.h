// Replacing a file only when the new one is complete: the bytes go to a
// temporary file next to the target, which is flushed to disk and renamed
// over the target at the end. A failure at any step removes the temporary
// file and leaves an existing target as it was.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tessaro {

inline constexpr int kSafePathSize = 4096;

struct SafeFile {
  std::FILE* stream = nullptr;
  bool failed = false;  // a write went wrong; commit will refuse
  char target[kSafePathSize] = {};
  char temp[kSafePathSize] = {};
};

// Opens the temporary file for `path` (a host path). False when the file
// cannot be created there, or an existing target may not be written.
bool safe_open(SafeFile& f, const char* path);
// Appends bytes; remembers a short write for commit.
void safe_write(SafeFile& f, const void* data, std::size_t size);
// Flushes, syncs, closes and renames. False (and nothing replaced, no
// temporary left) if any of it failed or an earlier write did.
bool safe_commit(SafeFile& f);
// Gives up: closes and removes the temporary file.
void safe_discard(SafeFile& f);

// Opens, writes the whole buffer and commits: 0 saved, 1 cannot open,
// 2 writing failed.
enum { kSaveOk = 0, kSaveCannotOpen = 1, kSaveWriteFailed = 2 };
int safe_write_file(const char* path, const void* data, std::size_t size);

}  // namespace tessaro
