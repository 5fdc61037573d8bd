// The part of zlib's interface the PNG writer uses, for the browser build
// of tessaro-rds, which has no zlib: deflate streams by the project's own
// encoder (formats/deflate_encoder.h) and zlib's checksums.
#pragma once

#include <cstddef>

extern "C" {

typedef unsigned char Bytef;
typedef unsigned int uInt;
typedef unsigned long uLong;
typedef long z_off_t;

struct z_stream {
  const Bytef* next_in = nullptr;
  uInt avail_in = 0;
  uLong total_in = 0;
  Bytef* next_out = nullptr;
  uInt avail_out = 0;
  uLong total_out = 0;
  int finished = 0;  // the final block is written
};

enum { Z_OK = 0, Z_STREAM_END = 1, Z_STREAM_ERROR = -2, Z_BUF_ERROR = -5 };
enum { Z_NO_FLUSH = 0, Z_SYNC_FLUSH = 2, Z_FINISH = 4 };
enum { Z_DEFLATED = 8, Z_DEFAULT_STRATEGY = 0 };

int deflateInit2(z_stream* strm, int level, int method, int window_bits, int mem_level, int strategy);
int deflateReset(z_stream* strm);
int deflate(z_stream* strm, int flush);
int deflateEnd(z_stream* strm);
uLong deflateBound(z_stream* strm, uLong source_len);

uLong crc32(uLong crc, const Bytef* buf, uInt len);
uLong adler32(uLong adler, const Bytef* buf, uInt len);
uLong adler32_combine(uLong adler1, uLong adler2, z_off_t len2);
}
