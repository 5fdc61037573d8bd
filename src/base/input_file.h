// Opening a picture file for reading without ever waiting: a FIFO, a
// terminal or a device is refused instead of blocking until someone writes
// to it, and the check is made on what was opened, not on the name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"

namespace base {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// A regular file opened for reading (blocking reads, as usual).
struct InputFile {
  std::unique_ptr<std::FILE, FileCloser> stream;
  std::uint64_t size = 0;  // as it was when opened
  std::FILE* get() const { return stream.get(); }
};

// The code of open_input_file's Error when what the name leads to is no
// regular file (a directory, FIFO, socket or device); otherwise the code
// is the errno of the failed open. Never an errno value.
inline constexpr int kNotRegularFile = -1;

// "not a regular file", or "cannot open: " and why.
Result<InputFile> open_input_file(const std::string& path);

// Opens `path` and reads its first bytes, up to `n` of them, into `head`:
// how many there were.
Result<std::size_t> read_input_head(const std::string& path, std::uint8_t* head, std::size_t n);

// The `size` bytes of a file just opened (the caller checked the size
// first): "read error: " and why when they could not all be read.
Result<std::vector<std::uint8_t>> read_whole(const InputFile& file);

}  // namespace base
