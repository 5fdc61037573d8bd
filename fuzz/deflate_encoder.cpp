// libFuzzer target: any byte string through the project's own deflate
// encoder, cut into a byte-aligned piece and a final one where its first
// byte says; zlib's inflate must give the bytes back, and the pieces stay
// within their bound.
#include "formats/deflate_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t cut = std::min<std::size_t>(size - 1, data[0] * (size / 256 + 1));
  const std::uint8_t* in = data + 1;
  const std::size_t n = size - 1;
  std::vector<std::uint8_t> z;
  formats::deflate_piece(in, cut, formats::DeflateEnd::kSync, z);
  if (z.size() > formats::deflate_piece_bound(cut)) std::abort();
  const std::size_t first = z.size();
  formats::deflate_piece(in + cut, n - cut, formats::DeflateEnd::kFinal, z);
  if (z.size() - first > formats::deflate_piece_bound(n - cut)) std::abort();
  std::vector<std::uint8_t> back(n + 1);
  z_stream s{};
  inflateInit2(&s, -15);
  s.next_in = z.data();
  s.avail_in = static_cast<uInt>(z.size());
  s.next_out = back.data();
  s.avail_out = static_cast<uInt>(back.size());
  const int r = inflate(&s, Z_FINISH);
  inflateEnd(&s);
  if (r != Z_STREAM_END || s.avail_in != 0 || back.size() - s.avail_out != n ||
      !std::equal(in, in + n, back.begin()))
    std::abort();
  return 0;
}
