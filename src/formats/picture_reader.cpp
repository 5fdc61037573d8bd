#include "formats/picture_reader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/input_file.h"
#include "base/standard_input.h"
#include "formats/netpbm_reader.h"
#include "formats/png_fast_reader.h"
#include "formats/png_reader.h"
#include "formats/png_signature.h"
#include "formats/targa_reader.h"

namespace formats {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The picture in `f` (at its first byte, `size` bytes long), by its first bytes.
bool read_stream(std::FILE* f, long long size, PictureSink& sink, std::string& error, int threads) {
  unsigned char head[8];
  const std::size_t got = std::fread(head, 1, 8, f);
  const bool png = starts_as_png(head, got);
  std::rewind(f);
  if (looks_like_netpbm(head, got)) {
    const base::Result<> read = read_netpbm_picture(f, size, sink);
    if (!read) error = read.error().message();
    return read.ok();
  }
  if (png) {
    const FastPng fast = read_png_fast(f, size, sink, error, threads);
    if (fast != FastPng::kNotHandled) return fast == FastPng::kDone;
    std::rewind(f);
    return read_png_picture(f, sink, error, size);
  }
  return read_targa_picture(f, size, sink, error);
}

}  // namespace

bool read_picture(const std::string& path, PictureSink& sink, std::string& error, int threads) {
  if (path == "-") {
    auto held = base::read_standard_input();
    if (!held) {
      error = held.error().message();
      return false;
    }
    const auto& in = **held;
    return read_stream(in.stream.get(), static_cast<long long>(in.bytes.size()), sink, error, threads);
  }
  std::FILE* opened = nullptr;
  switch (base::open_input_file(path.c_str(), opened)) {
    case base::InputOpen::kOk:
      break;
    case base::InputOpen::kNotRegular: {
      struct stat st {};
      error = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? "is a directory, not a picture"
                                                                  : "not a regular file";
      return false;
    }
    case base::InputOpen::kCannotOpen:
      error = std::string("cannot open: ") + std::strerror(errno);
      return false;
  }
  std::unique_ptr<std::FILE, FileCloser> f(opened);
  struct stat st {};
  if (fstat(fileno(f.get()), &st) != 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  return read_stream(f.get(), st.st_size, sink, error, threads);
}

}  // namespace formats
