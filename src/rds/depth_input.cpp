#include "rds/depth_input.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "rds/targa_levels.h"
#include "targa/input_file.h"
#include "targa/png_reader.h"
#include "targa/reader.h"

namespace rds {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool is_png(std::FILE* f) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char head[8];
  const bool png = std::fread(head, 1, 8, f) == 8 && std::memcmp(head, kSignature, 8) == 0;
  std::rewind(f);
  return png;
}

bool read_targa_levels(std::FILE* f, long long file_size, AreaLevels levels, std::string& error) {
  using namespace tessaro;
  const TgaHeader h = tga_read_header(f);
  if (file_size < kTgaHeaderSize) {
    error = "not an image: too short for a Targa header";
    return false;
  }
  if (!tga_pair_supported(h)) {
    // The layouts LOAD IMAGE does not take: run-length encoded, colour-mapped, 16- and 32-bit.
    std::rewind(f);
    return read_any_targa_levels(f, file_size, levels, kAreaWidth, kAreaHeight, error);
  }
  if (h.width == 0 || h.height == 0) {
    error = "the image has no pixels (" + std::to_string(h.width) + " x " + std::to_string(h.height) + ")";
    return false;
  }
  const long long needed = kTgaHeaderSize + tga_extra_bytes(h) +
                           static_cast<long long>(h.width) * h.height * tga_bytes_per_pixel(h);
  if (file_size < needed) {
    error = "truncated Targa file: " + std::to_string(file_size) + " bytes, a " + std::to_string(h.width) +
            " x " + std::to_string(h.height) + " image needs " + std::to_string(needed);
    return false;
  }
  tga_skip_extras(f, h);
  tga_read_levels(f, h, tga_one_to_one(), levels, kAreaWidth, kAreaHeight);
  if (std::ferror(f)) {
    error = std::string("read error: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool read_depth_map(const std::string& path, int background, AreaLevels levels, std::string& error) {
  std::memset(levels, background, sizeof(AreaLevels));
  // Opened without waiting and checked as opened: a FIFO or device is
  // refused, and the file read is the file checked.
  std::FILE* opened = nullptr;
  switch (tessaro::open_input_file(path.c_str(), opened)) {
    case tessaro::InputOpen::kOk:
      break;
    case tessaro::InputOpen::kNotRegular:
      error = "not a regular file";
      return false;
    case tessaro::InputOpen::kCannotOpen:
      error = std::string("cannot open: ") + std::strerror(errno);
      return false;
  }
  File f(opened);
  struct stat st {};
  if (fstat(fileno(f.get()), &st) != 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  if (is_png(f.get())) return tessaro::read_png_levels(f.get(), levels, kAreaWidth, kAreaHeight, error);
  return read_targa_levels(f.get(), st.st_size, levels, error);
}

}  // namespace rds
