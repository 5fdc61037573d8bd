// libFuzzer target: any byte string as a PNG depth map, read into the
// drawing area and into a small area. A read either succeeds with levels
// 0..15 where it painted, or fails with a message; libpng's limits keep
// every input's memory small (run with -rss_limit_mb to hold it to that).
// Each input is read twice: as it is, and with the CRC of every chunk put
// right, so that mutations get past libpng's checksums into the decoder.
#include "formats/png_reader.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "levels_check.h"

namespace {

using fuzzcheck::kH;
using fuzzcheck::kW;
using fuzzcheck::levels_in_range;
std::int8_t cells[kW * kH];

void read(const std::uint8_t* data, std::size_t size, int width, int height) {
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (in == nullptr) return;
  std::memset(cells, -1, static_cast<std::size_t>(width) * height);
  const auto read = formats::read_png_levels(in, cells, width, height);
  std::fclose(in);
  if (!read && read.error().message().empty()) std::abort();
  if (!levels_in_range(cells, width * height)) std::abort();
}

std::uint32_t be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The bytes with each whole chunk's CRC recomputed.
std::vector<std::uint8_t> with_good_crcs(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out(data, data + size);
  std::size_t at = 8;  // after the signature
  while (at + 12 <= out.size()) {
    const std::uint32_t length = be32(&out[at]);
    if (length > out.size() - at - 12) break;
    const auto crc = static_cast<std::uint32_t>(crc32(0, &out[at + 4], static_cast<uInt>(length + 4)));
    for (int i = 0; i < 4; ++i) out[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  read(data, size, kW, kH);
  const std::vector<std::uint8_t> fixed = with_good_crcs(data, size);
  read(fixed.data(), fixed.size(), kW, kH);
  read(fixed.data(), fixed.size(), 7, 3);
  return 0;
}
