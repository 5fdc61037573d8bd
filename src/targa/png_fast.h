// A fast path for the PNG pictures the batch command reads most (depth
// maps from renderers and cameras, 8- or 16-bit grey or colour, not
// interlaced): the whole image data is inflated in one go by libdeflate
// and unfiltered here, several times faster than libpng's streaming
// inflate. Anything else is left to libpng.
#pragma once

#include <cstdio>
#include <string>

#include "targa/picture_sink.h"

namespace targa {

enum class FastPng { kDone, kFailed, kNotHandled };

// The stream is at the file's first byte, `file_size` bytes long. On
// kNotHandled nothing was handed to `sink` and the caller rewinds and
// reads the file another way; kFailed sets `error`.
// Unfiltering runs on up to `threads` threads; the rows are the same for
// any number.
FastPng read_png_fast(std::FILE* in, long long file_size, PictureSink& sink, std::string& error,
                      int threads = 1);

// Whether this build has the fast path (it needs libdeflate).
bool png_fast_available();

}  // namespace targa
