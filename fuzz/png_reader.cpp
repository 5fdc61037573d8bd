// libFuzzer target: any byte string as a PNG depth map, read into the
// drawing area and into a small area. A read either succeeds with levels
// 0..15 where it painted, or fails with a message; libpng's limits keep
// every input's memory small (run with -rss_limit_mb to hold it to that).
#include "targa/png_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "geometry/geometry.h"

namespace {

// Every cell -1 (untouched) or a level 0..15. Not instrumented: the
// fuzzer would otherwise trace a comparison per cell of every input.
__attribute__((no_sanitize("coverage"), noinline)) bool levels_in_range(const std::int8_t* cells, int n) {
  for (int i = 0; i < n; ++i)
    if (cells[i] < -1 || cells[i] > 15) return false;
  return true;
}

constexpr int kW = geometry::kAreaWidth, kH = geometry::kAreaHeight;
std::int8_t cells[kW * kH];

void read(const std::uint8_t* data, std::size_t size, int width, int height) {
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (in == nullptr) return;
  std::memset(cells, -1, static_cast<std::size_t>(width) * height);
  std::string error;
  const bool ok = tessaro::read_png_levels(in, cells, width, height, error);
  std::fclose(in);
  if (!ok && error.empty()) std::abort();
  if (!levels_in_range(cells, width * height)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  read(data, size, kW, kH);
  read(data, size, 7, 3);
  return 0;
}
