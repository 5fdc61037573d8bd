// Pictures of any size for the batch command, PNG or Targa, decided by
// the file's first bytes; 16-bit PNG samples keep all their precision.
#pragma once

#include <string>

#include "targa/picture_sink.h"

namespace targa {

// Opens `path` without blocking (a FIFO or a device is refused as not a
// regular file) and decodes it into `sink`. False with a one-line message
// in `error` when the file cannot be opened or read.
bool read_picture(const std::string& path, PictureSink& sink, std::string& error);

// The PNG part: the stream is at the file's first byte. Grey, grey and
// alpha, RGB, RGBA and palette files at any bit depth; alpha is ignored,
// samples stay 16-bit when the file has them. Interlaced files are refused.
bool read_png_picture(std::FILE* in, PictureSink& sink, std::string& error);

}  // namespace targa
