// Netpbm pictures for the batch command, the format pamstereogram and its
// tools read and write: PBM (P1 plain, P4 raw), PGM (P2, P5), PPM (P3,
// P6) and PAM (P7), with any maxval up to 65535; PAM's alpha is ignored.
#pragma once

#include <cstddef>
#include <cstdio>

#include "base/result.h"
#include "formats/picture_sink.h"

namespace formats {

// True when the first bytes are a Netpbm magic number.
bool looks_like_netpbm(const unsigned char* head, std::size_t n);

// Decodes the stream `in` (at its first byte, `file_size` bytes long) into
// `sink`; samples are scaled to 0..255 (maxval up to 255, and PBM's black
// and white) or 0..65535. The header is bounded and the file size checked
// against the least the picture can take before the sink is asked to take
// it. Comments may stand wherever the header allows whitespace.
base::Result<> read_netpbm_picture(std::FILE* in, long long file_size, PictureSink& sink);

}  // namespace formats
