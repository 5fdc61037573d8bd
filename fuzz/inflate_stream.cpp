// libFuzzer target: any byte string as raw deflate data through the
// project's own inflater, fed in pieces the input's first byte chooses.
// It must reach the end exactly when zlib does, with zlib's bytes, and
// never write beyond the room it is given.
#include "formats/inflate_stream.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kMaxOut = 1 << 22;

// zlib's bytes, up to kMaxOut; true when the stream ends within them.
bool zlib_inflate(const std::uint8_t* data, std::size_t size, std::string& out) {
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  out.resize(kMaxOut);
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = inflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  inflateEnd(&z);
  return r == Z_STREAM_END;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t in_piece = 1 + data[0] % 64, out_piece = 1 + data[0] / 4;
  ++data;
  --size;
  std::string expected;
  const bool zlib_ends = zlib_inflate(data, size, expected);

  formats::InflateStream s;
  std::string got;
  std::size_t given = 0;
  formats::InflateStream::Status status = formats::InflateStream::Status::kMore;
  std::uint8_t buf[128 + 16];
  while (got.size() < kMaxOut) {
    const std::size_t offered = std::min(in_piece, size - given);
    std::size_t in_left = offered;
    const std::uint8_t* in = data + given;
    std::size_t room = out_piece;
    std::uint8_t* out = buf;
    buf[out_piece] = 0xA5;  // a guard just past the room
    status = s.run(in, in_left, out, room);
    if (buf[out_piece] != 0xA5 || out > buf + out_piece) std::abort();
    given += offered - in_left;
    got.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(out - buf));
    if (status != formats::InflateStream::Status::kMore) break;
    if (out == buf && offered == 0) break;  // no input left and nothing more came
  }
  if (got.size() >= kMaxOut) return 0;  // beyond what zlib was asked for
  const bool ends = status == formats::InflateStream::Status::kEnd;
  if (ends != zlib_ends) std::abort();
  if (ends && got != expected) std::abort();
  if (status == formats::InflateStream::Status::kBad && s.error()[0] == '\0') std::abort();
  return 0;
}
