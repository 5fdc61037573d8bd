// Netpbm pictures for the batch command, the format pamstereogram and its
// tools read and write: binary PGM (P5), PPM (P6) and PAM (P7) with any
// maxval up to 65535; PAM's alpha is ignored.
#pragma once

#include <cstdio>
#include <string>

#include "formats/picture_sink.h"

namespace formats {

// True when the first bytes are a binary Netpbm magic number.
bool looks_like_netpbm(const unsigned char* head, std::size_t n);

// Decodes the stream `in` (at its first byte, `file_size` bytes long) into
// `sink`; samples are scaled to 0..255 (maxval up to 255) or 0..65535.
// The header is bounded and the file size checked against the picture's
// before the sink is asked to take it. False with a one-line message.
bool read_netpbm_picture(std::FILE* in, long long file_size, PictureSink& sink, std::string& error);

}  // namespace formats
