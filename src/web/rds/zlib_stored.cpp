// Raw deflate streams of stored blocks and zlib's checksums, for the
// browser build of tessaro-rds (see zlib.h beside this file).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "zlib.h"

namespace {

constexpr uInt kMaxStored = 65535;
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

// One stored block of `n` input bytes; false when the output lacks room.
bool stored_block(z_stream* s, uInt n, bool final) {
  if (s->avail_out < n + 5) return false;
  Bytef* o = s->next_out;
  o[0] = final ? 1 : 0;
  o[1] = static_cast<Bytef>(n & 0xff);
  o[2] = static_cast<Bytef>(n >> 8);
  o[3] = static_cast<Bytef>(~n & 0xff);
  o[4] = static_cast<Bytef>((~n >> 8) & 0xff);
  if (n > 0) std::memcpy(o + 5, s->next_in, n);
  s->next_in += n;
  s->avail_in -= n;
  s->total_in += n;
  s->next_out += n + 5;
  s->avail_out -= n + 5;
  s->total_out += n + 5;
  return true;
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

int deflate(z_stream* strm, int flush) {
  if (strm->finished != 0) return Z_STREAM_END;
  bool progress = false;
  // Full blocks while input lasts; the flush's block carries the rest
  // (and ends the stream on Z_FINISH, or aligns it on Z_SYNC_FLUSH).
  while (strm->avail_in > kMaxStored) {
    if (!stored_block(strm, kMaxStored, false)) return progress ? Z_OK : Z_BUF_ERROR;
    progress = true;
  }
  if (flush == Z_NO_FLUSH) return Z_OK;
  const uInt rest = strm->avail_in;
  if (!stored_block(strm, rest, flush == Z_FINISH)) return progress ? Z_OK : Z_BUF_ERROR;
  if (flush == Z_FINISH) {
    strm->finished = 1;
    return Z_STREAM_END;
  }
  return Z_OK;  // stored blocks end on a byte: nothing more to align
}

int deflateEnd(z_stream*) {
  return Z_OK;
}

uLong deflateBound(z_stream*, uLong source_len) {
  return source_len + 5 * (source_len / kMaxStored + 2) + 16;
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
