// A fast path for the PNG pictures the batch command reads most (depth
// maps from renderers and cameras, 8- or 16-bit grey or colour, not
// interlaced). The file streams through in small pieces: ISA-L inflates
// the image data into a ring of a few rows, which are unfiltered (on a
// second thread when there are several) and handed over while the rest is
// still being inflated, so no buffer grows with the picture. Anything
// else is left to libpng.
#pragma once

#include <cstdio>

#include "formats/picture_sink.h"

namespace formats {

enum class FastPng { kDone, kNotHandled };

// The stream is at the file's first byte, `file_size` bytes long. On
// kNotHandled nothing was handed to `sink` and the caller rewinds and
// reads the file another way. On an Error rows may have been handed over
// already, since damage late in a file is only found when the stream gets
// there.
// Unfiltering runs on up to `threads` threads; the rows are the same for
// any number.
base::Result<FastPng> read_png_fast(std::FILE* in, long long file_size, PictureSink& sink, int threads = 1);

// Whether this build has the fast path (it needs ISA-L).
bool png_fast_available();

}  // namespace formats
