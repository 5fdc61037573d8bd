#include "rds/depth_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/file_bytes.h"
#include "base/input_file.h"
#include "base/standard_input.h"
#include "formats/netpbm_reader.h"
#include "formats/png_reader.h"
#include "formats/png_signature.h"
#include "formats/targa_level_reader.h"
#include "geometry/geometry.h"
#include "rds/picture_levels.h"

namespace rds {

namespace {

base::Result<> read_targa_levels(std::FILE* f, long long file_size, std::int8_t* levels) {
  using namespace formats;
  // Netpbm headers can be shorter than a Targa header: the first bytes
  // tell, before the Targa size is checked.
  unsigned char magic[3] = {0, 0, 0};
  const std::size_t got = std::fread(magic, 1, sizeof magic, f);
  std::rewind(f);
  if (looks_like_netpbm(magic, got))
    return read_picture_levels(f, file_size, levels, geometry::kAreaWidth, geometry::kAreaHeight);
  const TgaHeader h = tga_read_header(f);
  if (file_size < kTgaHeaderSize) return base::Error("not an image: too short for a Targa header");
  if (!tga_pair_supported(h)) {
    // The layouts LOAD IMAGE does not take: run-length encoded, colour-mapped, 16- and 32-bit.
    std::rewind(f);
    return read_picture_levels(f, file_size, levels, geometry::kAreaWidth, geometry::kAreaHeight);
  }
  if (h.width == 0 || h.height == 0)
    return base::Error("the image has no pixels (" + std::to_string(h.width) + " x " +
                       std::to_string(h.height) + ")");
  const long long needed = kTgaHeaderSize + tga_extra_bytes(h) +
                           static_cast<long long>(h.width) * h.height * tga_bytes_per_pixel(h);
  if (file_size < needed)
    return base::Error("truncated Targa file: " + std::to_string(file_size) + " bytes, a " +
                       std::to_string(h.width) + " x " + std::to_string(h.height) + " image needs " +
                       std::to_string(needed));
  tga_skip_extras(f, h);
  tga_read_levels(f, h, tga_one_to_one(), levels, geometry::kAreaWidth, geometry::kAreaHeight);
  if (std::ferror(f)) return base::Error(std::string("read error: ") + std::strerror(errno));
  return {};
}

// Whether `head` (`got` bytes) starts a PNG file.
bool is_png(const std::uint8_t* head, long got) {
  return got > 0 && formats::starts_as_png(head, static_cast<std::size_t>(got));
}

// Beyond this many bytes a map goes through the stream reader, which
// reads only the rows and columns that land.
constexpr long long kMapLimit = 8LL << 20;

struct MappedRead {
  const base::FileBytes* bytes;
  const formats::TgaHeader* header;
  const AreaCells* area;
};

void decode_mapped(void* context) {
  const auto& m = *static_cast<MappedRead*>(context);
  formats::tga_read_levels(m.bytes->data(), m.bytes->size(), *m.header, m.area->cells, geometry::kAreaWidth,
                           geometry::kAreaHeight, m.area->stride);
}

// The common case, an uncompressed grey or colour Targa file that is all
// there, read straight from the page cache into the area. False when the
// file is anything else, too large to map or not mappable: the stream
// reader then takes it (and gives the messages).
bool read_mapped_targa(int fd, long long file_size, const std::uint8_t* head, long got, const AreaCells& area,
                       int background, DepthMapSize& size) {
  using namespace formats;
  if (got < kTgaHeaderSize) return false;
  const TgaHeader h = decode_tga_header(head);
  if (!tga_pair_supported(h) || h.width == 0 || h.height == 0) return false;
  const long long bpp = tga_bytes_per_pixel(h);
  const long long pixels = kTgaHeaderSize + tga_extra_bytes(h);
  if (file_size < pixels + static_cast<long long>(h.width) * h.height * bpp) return false;
  // From the first pixel to the last one that lands.
  const long long n = std::min<long long>(h.width, geometry::kAreaWidth);
  const long long last_row =
      tga_top_to_bottom(h) ? std::min<long long>(h.height, geometry::kAreaHeight) - 1 : h.height - 1;
  const long long length = (last_row * h.width + n) * bpp;
  if (length > kMapLimit) return false;
  base::FileBytes bytes;
  if (!bytes.map(fd, pixels, static_cast<std::size_t>(length))) return false;
  MappedRead read{&bytes, &h, &area};
  if (!base::FileBytes::guarded(decode_mapped, &read)) return false;
  // Cells the picture does not reach keep the background.
  const auto ground = static_cast<std::int8_t>(background);
  const long shown = std::min<long>(h.height, geometry::kAreaHeight);
  for (long y = 0; y < geometry::kAreaHeight; ++y) {
    const long from = y < shown ? n : 0;
    std::memset(area.cells + y * area.stride + from, ground,
                static_cast<std::size_t>(geometry::kAreaWidth - from));
  }
  size = {h.width, h.height};
  return true;
}

}  // namespace

namespace {

// The stream readers (PNG by the first bytes, `head`, else Targa or
// Netpbm) into levels side by side, then laid out in the area.
base::Result<> read_stream_levels(std::FILE* f, long long size, const std::uint8_t* head, long got,
                                  const AreaCells& area, int background) {
  std::vector<std::int8_t> levels(sizeof(AreaLevels), static_cast<std::int8_t>(background));
  BASE_TRY(is_png(head, got)
               ? formats::read_png_levels(f, levels.data(), geometry::kAreaWidth, geometry::kAreaHeight)
               : read_targa_levels(f, size, levels.data()));
  for (long y = 0; y < geometry::kAreaHeight; ++y)
    std::memcpy(area.cells + y * area.stride, levels.data() + y * geometry::kAreaWidth, geometry::kAreaWidth);
  return {};
}

}  // namespace

base::Result<DepthMapSize> read_depth_map(const std::string& path, int background, const AreaCells& area) {
  if (path == "-") {
    auto held = base::read_standard_input();
    if (!held) return held.error();
    const base::HeldInput& in = **held;
    const auto size = static_cast<long long>(in.bytes.size());
    BASE_TRY(read_stream_levels(in.stream.get(), size, in.bytes.data(), static_cast<long>(size), area,
                                background));
    return DepthMapSize{};
  }
  // Opened without waiting and checked as opened: a FIFO or device is
  // refused, and the file read is the file checked.
  auto file = base::open_input_file(path);
  if (!file) return file.error();
  const int fd = fileno(file->get());
  const auto size = static_cast<long long>(file->size);
  // The first bytes tell the format; read past the stream, which stays at
  // the start for the readers below.
  std::uint8_t head[formats::kTgaHeaderSize];
  ssize_t got;
  do got = pread(fd, head, sizeof head, 0);
  while (got < 0 && errno == EINTR);
  if (got < 0) return base::Error(std::string("read error: ") + std::strerror(errno));
  DepthMapSize shape;
  if (!is_png(head, got) && read_mapped_targa(fd, size, head, got, area, background, shape)) return shape;
  BASE_TRY(read_stream_levels(file->get(), size, head, got, area, background));
  return DepthMapSize{};
}

}  // namespace rds
