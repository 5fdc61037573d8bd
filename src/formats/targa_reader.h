// Every Targa layout people's programs write, for the batch command:
// uncompressed and run-length encoded (types 2, 3, 10, 11), colour-mapped
// (types 1, 9), 8-bit grey (16-bit grey with alpha), 15/16-, 24- and
// 32-bit colour, rows from the top or the bottom, left or right first.
// Alpha is ignored. LOAD IMAGE keeps its own, narrower reader.
#pragma once

#include <cstdio>

#include "formats/picture_sink.h"

namespace formats {

// Decodes the Targa stream `in` (positioned at its first byte) of
// `file_size` bytes into `sink`. Memory use is one row plus the colour map,
// whatever the header says; the file size is checked against the least a
// picture of the declared size can take before the sink is asked to
// accept it, so a small file cannot make the receiver allocate much.
// An Error with a one-line message for anything unreadable: unknown
// types, truncated data, colour indices beyond the map.
base::Result<> read_targa_picture(std::FILE* in, long long file_size, PictureSink& sink);

}  // namespace formats
