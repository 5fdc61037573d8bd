// Opening a picture file for reading without ever waiting: a FIFO, a
// terminal or a device is refused instead of blocking until someone writes
// to it, and the check is made on what was opened, not on the name.
#pragma once

#include <cstdio>

namespace base {

enum class InputOpen {
  kOk,
  kCannotOpen,  // errno says why
  kNotRegular,  // a directory, FIFO, socket or device
};

// On kOk, `out` is the open stream (blocking reads, as usual).
InputOpen open_input_file(const char* path, std::FILE*& out);

}  // namespace base
