// Raw deflate streams by the project's own encoder (formats/deflate_encoder.h)
// and zlib's checksums, for the browser build of tessaro-rds (see zlib.h
// beside this file).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/deflate_encoder.h"
#include "zlib.h"

namespace {

constexpr uLong kAdlerBase = 65521;

std::array<std::uint32_t, 256> crc_table() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}

}  // namespace

extern "C" {

int deflateInit2(z_stream* strm, int, int method, int window_bits, int, int) {
  if (method != Z_DEFLATED || window_bits != -15) return Z_STREAM_ERROR;
  return deflateReset(strm);
}

int deflateReset(z_stream* strm) {
  strm->total_in = strm->total_out = 0;
  strm->finished = 0;
  return Z_OK;
}

// All the input given is encoded at once, as one piece: the PNG writer
// hands over a whole band with its flush (Z_NO_FLUSH is taken as
// Z_SYNC_FLUSH). The output must have room for deflateBound's bytes.
int deflate(z_stream* strm, int flush) {
  if (strm->finished != 0) return Z_STREAM_END;
  const std::size_t n = strm->avail_in;
  std::vector<std::uint8_t> out;
  out.reserve(formats::deflate_piece_bound(n));
  formats::deflate_piece(strm->next_in, n,
                         flush == Z_FINISH ? formats::DeflateEnd::kFinal : formats::DeflateEnd::kSync, out);
  if (out.size() > strm->avail_out) return Z_BUF_ERROR;
  std::memcpy(strm->next_out, out.data(), out.size());
  strm->next_in += n;
  strm->avail_in = 0;
  strm->total_in += n;
  strm->next_out += out.size();
  strm->avail_out -= static_cast<uInt>(out.size());
  strm->total_out += out.size();
  if (flush == Z_FINISH) {
    strm->finished = 1;
    return Z_STREAM_END;
  }
  return Z_OK;
}

int deflateEnd(z_stream*) {
  return Z_OK;
}

uLong deflateBound(z_stream*, uLong source_len) {
  return formats::deflate_piece_bound(source_len);
}

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  static const std::array<std::uint32_t, 256> table = crc_table();
  std::uint32_t c = static_cast<std::uint32_t>(crc) ^ 0xffffffffu;
  for (uInt i = 0; i < len; ++i) c = table[(c ^ buf[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

uLong adler32(uLong adler, const Bytef* buf, uInt len) {
  uLong a = adler & 0xffff;
  uLong b = (adler >> 16) & 0xffff;
  while (len > 0) {
    const uInt n = std::min<uInt>(len, 5552);  // no overflow before the modulo
    for (uInt i = 0; i < n; ++i) {
      a += buf[i];
      b += a;
    }
    a %= kAdlerBase;
    b %= kAdlerBase;
    buf += n;
    len -= n;
  }
  return (b << 16) | a;
}

uLong adler32_combine(uLong adler1, uLong adler2, z_off_t len2) {
  const uLong rem = static_cast<uLong>(len2) % kAdlerBase;
  uLong a = adler1 & 0xffff;
  uLong b = (rem * a) % kAdlerBase;
  a += (adler2 & 0xffff) + kAdlerBase - 1;
  b += ((adler1 >> 16) & 0xffff) + ((adler2 >> 16) & 0xffff) + kAdlerBase - rem;
  if (a >= kAdlerBase) a -= kAdlerBase;
  if (a >= kAdlerBase) a -= kAdlerBase;
  if (b >= kAdlerBase << 1) b -= kAdlerBase << 1;
  if (b >= kAdlerBase) b -= kAdlerBase;
  return (b << 16) | a;
}
}
