// libFuzzer target: any byte string as a Targa file, through the header
// checks and the level reader, loaded one to one and into a box whose size
// comes from the origin fields.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "targa/reader.h"

// The reader is compiled into this target, rather than taken from the
// library, so that libFuzzer's coverage instrumentation sees its branches.
#include "../src/targa/reader.cpp"
#include "../src/targa/targa.cpp"

namespace {

std::int8_t cells[572 * 465];

void load(const std::uint8_t* data, std::size_t size, bool box) {
  static const std::uint8_t empty = 0;
  // fmemopen refuses a zero-sized buffer; an empty stream of one byte's
  // buffer behaves the same for reading.
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(size ? data : &empty), size ? size : 1, "rb");
  if (in == nullptr) return;
  if (size == 0) std::fgetc(in);
  const tessaro::TgaHeader h = tessaro::tga_read_header(in);
  if (tessaro::tga_pair_supported(h) && h.width != 0 && h.height != 0) {
    int width = 572, height = 465;
    tessaro::TgaPlacement place = tessaro::tga_one_to_one();
    if (box) {
      width = h.x_origin % 572 + 1;
      height = h.y_origin % 465 + 1;
      place = tessaro::tga_fit_box(width - 1, height - 1, h.width, h.height);
    }
    for (int i = 0; i < width * height; ++i) cells[i] = -1;
    tessaro::tga_skip_extras(in, h);
    tessaro::tga_read_levels(in, h, place, cells, width, height);
    for (int i = 0; i < width * height; ++i)
      if (cells[i] < -1 || cells[i] > 15) std::abort();
  }
  std::fclose(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  load(data, size, false);
  load(data, size, true);
  return 0;
}
