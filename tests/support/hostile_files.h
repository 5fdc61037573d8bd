// Files an attacker would hand to a reader, built byte by byte: PNG files
// with lying chunk lengths or sizes beyond every limit, tall PNG files
// whose rows are mostly never needed, and streams that stand for huge
// sparse files without taking the disk space.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace hostile {

inline std::string be32(std::uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

inline const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

inline std::string png_chunk(const char* type, const std::string& data) {
  std::string typed = std::string(type, 4) + data;
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
  return be32(static_cast<std::uint32_t>(data.size())) + typed + be32(crc);
}

// IHDR of an 8-bit grey picture.
inline std::string png_grey_header(std::uint32_t width, std::uint32_t height) {
  return png_chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x00\x00\x00\x00", 5));
}

// A 1x1 picture followed by a text chunk that declares 2 GiB but holds
// three bytes: 44 bytes in all.
inline std::string png_text_bomb() {
  return kPngSignature + png_grey_header(1, 1) + be32(0x7FFFFFF0u) + "tEXtabc";
}

// A picture of width x height grey pixels, all of value `grey`, deflated
// row by row (the file stays small however many rows it has).
inline std::string png_flat_grey(std::uint32_t width, std::uint32_t height, std::uint8_t grey) {
  z_stream z{};
  deflateInit(&z, Z_BEST_SPEED);
  std::string row(width + 1, static_cast<char>(grey));
  row[0] = 0;  // filter type None
  std::string idat;
  char out[65536];
  for (std::uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  std::string file = kPngSignature + png_grey_header(width, height);
  for (std::size_t at = 0; at < idat.size(); at += 65536) file += png_chunk("IDAT", idat.substr(at, 65536));
  return file + png_chunk("IEND", "");
}

// A read-only stream of `size` bytes: `head`, then zeros, as a sparse file
// reads. It counts the bytes handed out; seeking works unless `seekable`
// is false (then it reads like a pipe).
struct SparseStream {
  std::string head;
  std::uint64_t size = 0;
  std::uint64_t pos = 0;
  std::uint64_t bytes_read = 0;
};

inline std::FILE* open_sparse(SparseStream& s, bool seekable = true) {
  cookie_io_functions_t io{};
  io.read = [](void* c, char* buf, std::size_t n) -> ssize_t {
    auto* s = static_cast<SparseStream*>(c);
    if (s->pos >= s->size) return 0;
    const std::uint64_t k = std::min<std::uint64_t>(n, s->size - s->pos);
    for (std::uint64_t i = 0; i < k; ++i) {
      const std::uint64_t at = s->pos + i;
      buf[i] = at < s->head.size() ? s->head[static_cast<std::size_t>(at)] : 0;
    }
    s->pos += k;
    s->bytes_read += k;
    return static_cast<ssize_t>(k);
  };
  if (seekable) {
    io.seek = [](void* c, off64_t* offset, int whence) -> int {
      auto* s = static_cast<SparseStream*>(c);
      const std::int64_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? static_cast<std::int64_t>(s->pos)
                                                     : static_cast<std::int64_t>(s->size);
      if (base + *offset < 0) return -1;
      s->pos = static_cast<std::uint64_t>(base + *offset);
      *offset = static_cast<off64_t>(s->pos);
      return 0;
    };
  }
  return fopencookie(&s, "rb", io);
}

}  // namespace hostile
