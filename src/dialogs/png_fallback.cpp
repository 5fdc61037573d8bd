#include "dialogs/png_fallback.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/input_file.h"
#include "formats/png_reader.h"
#include "formats/targa_header.h"
#include "host/host.h"
#include "workspace/globals.h"

namespace tessaro {

using base::InputOpen;
using base::open_input_file;
using formats::encode_tga_header;
using formats::kTgaHeaderSize;
using formats::kTgaTypeGrey;
using formats::make_tga_header;
using formats::read_png_levels;

namespace {

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Width and height from the PNG's IHDR chunk; false when the file does not
// start like a PNG file.
bool png_size(const std::string& path, std::uint32_t& width, std::uint32_t& height) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::FILE* f = nullptr;  // never waits on a FIFO
  if (open_input_file(path.c_str(), f) != InputOpen::kOk) return false;
  unsigned char b[24];
  const bool got = std::fread(b, 1, sizeof b, f) == sizeof b;
  std::fclose(f);
  if (!got || std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
  width = be32(b + 16);
  height = be32(b + 20);
  return true;
}

}  // namespace

std::string pnghostpath() {
  return host::map_dos_path((std::string(fname) + ".PNG").c_str());
}

std::FILE* open_png_as_targa(const std::string& path) {
  std::uint32_t width = 0, height = 0;
  if (!png_size(path, width, height)) return nullptr;
  if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF ||
      static_cast<long>(width) * static_cast<long>(height) > kMaxPngPixels)
    return nullptr;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  std::vector<std::uint8_t> file(kTgaHeaderSize + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  encode_tga_header(make_tga_header(kTgaTypeGrey, w, h), file.data());
  std::uint8_t* pixels = file.data() + kTgaHeaderSize;
  std::string error;
  if (!read_png_levels(path, reinterpret_cast<std::int8_t*>(pixels), w, h, error)) return nullptr;
  // Level L as the grey value 16 L, which the Targa reader reads back as L.
  for (std::size_t i = 0; i + kTgaHeaderSize < file.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>(pixels[i] * 16);
  std::FILE* out = std::tmpfile();
  if (!out) return nullptr;
  if (std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fflush(out) != 0) {
    std::fclose(out);
    return nullptr;
  }
  std::rewind(out);
  return out;
}

}  // namespace tessaro
