// libFuzzer target: any byte string as a Targa file, through the header
// checks and the level reader, loaded one to one and into a box whose size
// comes from the origin fields. The reader seeks to the pixels it uses
// when it can: the same bytes read as a pipe (no seeking, read through)
// must paint exactly the same levels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/targa_level_reader.h"
#include "levels_check.h"

namespace {

using fuzzcheck::kH;
using fuzzcheck::kW;
using fuzzcheck::levels_in_range;
std::int8_t seeking[kW * kH];
std::int8_t through[kW * kH];

struct Bytes {
  const std::uint8_t* data;
  std::size_t size, pos;
};

// A stream over the bytes that cannot seek, as a pipe reads.
std::FILE* pipe_of(Bytes& b) {
  cookie_io_functions_t io{};
  io.read = [](void* c, char* buf, std::size_t n) -> ssize_t {
    auto* b = static_cast<Bytes*>(c);
    const std::size_t k = n < b->size - b->pos ? n : b->size - b->pos;
    std::memcpy(buf, b->data + b->pos, k);
    b->pos += k;
    return static_cast<ssize_t>(k);
  };
  return fopencookie(&b, "rb", io);
}

// Reads the picture into `cells`; false when the header is refused.
bool load(std::FILE* in, bool box, std::int8_t* cells, int& width, int& height) {
  const formats::TgaHeader h = formats::tga_read_header(in);
  if (!formats::tga_pair_supported(h) || h.width == 0 || h.height == 0) return false;
  width = kW;
  height = kH;
  formats::TgaPlacement place = formats::tga_one_to_one();
  if (box) {
    width = h.x_origin % kW + 1;
    height = h.y_origin % kH + 1;
    place = formats::tga_fit_box(width - 1, height - 1, h.width, h.height);
  }
  std::memset(cells, -1, static_cast<std::size_t>(width) * height);
  formats::tga_skip_extras(in, h);
  formats::tga_read_levels(in, h, place, cells, width, height);
  if (!levels_in_range(cells, width * height)) std::abort();
  return true;
}

void check(const std::uint8_t* data, std::size_t size, bool box) {
  static const std::uint8_t empty = 0;
  // fmemopen refuses a zero-sized buffer; an empty stream of one byte's
  // buffer behaves the same for reading.
  std::FILE* in = fmemopen(const_cast<std::uint8_t*>(size ? data : &empty), size ? size : 1, "rb");
  if (in == nullptr) return;
  if (size == 0) std::fgetc(in);
  int width = 0, height = 0;
  const bool loaded = load(in, box, seeking, width, height);
  std::fclose(in);

  Bytes b{data, size, 0};
  std::FILE* pipe = pipe_of(b);
  if (pipe == nullptr) return;
  int pipe_width = 0, pipe_height = 0;
  const bool pipe_loaded = load(pipe, box, through, pipe_width, pipe_height);
  std::fclose(pipe);
  if (loaded != pipe_loaded) std::abort();
  if (loaded && std::memcmp(seeking, through, static_cast<std::size_t>(width) * height) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(data, size, false);
  check(data, size, true);
  return 0;
}
