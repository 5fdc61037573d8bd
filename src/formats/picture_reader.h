// Pictures of any size for the batch command, PNG, Targa or Netpbm, decided by
// the file's first bytes; 16-bit PNG samples keep all their precision.
#pragma once

#include <cstdio>
#include <string>

#include "formats/picture_sink.h"

namespace formats {

// Opens `path` without blocking (a FIFO or a device is refused as not a
// regular file) and decodes it into `sink`. An Error with a one-line
// message when the file cannot be opened or read. Large PNG files are
// decoded on up to `threads` threads. "-" reads standard input whole first.
base::Result<> read_picture(const std::string& path, PictureSink& sink, int threads = 1);
// The same from a stream at its first byte, `size` bytes long (bytes held
// in memory, such as a standard input read whole).
base::Result<> read_picture(std::FILE* stream, long long size, PictureSink& sink, int threads = 1);

}  // namespace formats
