/*
 * Picks a decoder by a picture's first eight bytes and has it decode into the caller's sink. Both
 * read_picture overloads end in read_stream, which needs a stream that can be rewound, since the
 * decoder starts again from the first byte.
 */
#include "formats/picture_reader.h"

#include <sys/stat.h>

#include <cstdio>

#include "base/input_file.h"
#include "base/standard_input.h"
#include "formats/netpbm_reader.h"
#include "formats/png_fast_reader.h"
#include "formats/png_reader.h"
#include "formats/png_signature.h"
#include "formats/targa_reader.h"

namespace formats {

namespace {

// The picture in `f` (at its first byte, `size` bytes long), by its first bytes.
base::Result<> read_stream(std::FILE* f, long long size, PictureSink& sink, int threads) {
  unsigned char head[8];
  const std::size_t got = std::fread(head, 1, 8, f);
  const bool png = starts_as_png(head, got);
  std::rewind(f);
  if (looks_like_netpbm(head, got)) return read_netpbm_picture(f, size, sink);
  if (png) {
    // A result other than kDone is not an error: the stream is rewound and read_png_picture
    // decodes it from the start.
    const auto fast = read_png_fast(f, size, sink, threads);
    if (!fast) return fast.error();
    if (*fast == FastPng::kDone) return {};
    std::rewind(f);
    return read_png_picture(f, sink, size);
  }
  // Targa has no magic number at its start, so it is the fallback and must come last.
  return read_targa_picture(f, size, sink);
}

}  // namespace

base::Result<> read_picture(std::FILE* stream, long long size, PictureSink& sink, int threads) {
  return read_stream(stream, size, sink, threads);
}

base::Result<> read_picture(const std::string& path, PictureSink& sink, int threads) {
  if (path == "-") {
    auto held = base::read_standard_input();
    if (!held) return held.error();
    const auto& in = **held;
    return read_stream(in.stream.get(), static_cast<long long>(in.bytes.size()), sink, threads);
  }
  auto file = base::open_input_file(path);
  if (!file) {
    struct stat st {};
    // Only the not-regular-file refusal is looked at again, to name a directory as such.
    if (file.error().code() == base::kNotRegularFile && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return base::Error("is a directory, not a picture");
    return file.error();
  }
  return read_stream(file->get(), static_cast<long long>(file->size), sink, threads);
}

}  // namespace formats
