// PNG files put together here, chunk by chunk, so that a test chooses
// every filter type, every cut of the image data and every damage itself
// rather than leaving it to an encoder that decides on its own.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/hostile_files.h"

namespace support {

enum class PngFilter : std::uint8_t { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };

struct PngLayout {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 8;    // 8 or 16
  int colour_type = 0;  // 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA
  int channels() const { return colour_type == 0 ? 1 : colour_type == 2 ? 3 : colour_type == 4 ? 2 : 4; }
  std::size_t pixel_bytes() const { return static_cast<std::size_t>(channels() * bit_depth / 8); }
  std::size_t row_bytes() const { return width * pixel_bytes(); }
};

inline std::string png_ihdr(const PngLayout& l) {
  std::string d = hostile::be32(l.width) + hostile::be32(l.height);
  d += static_cast<char>(l.bit_depth);
  d += static_cast<char>(l.colour_type);
  d += std::string(3, '\0');  // deflate, adaptive filtering, not interlaced
  return hostile::png_chunk("IHDR", d);
}

inline int paeth_predictor(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The scanlines of the picture whose rows are `rows` (unfiltered bytes,
// row_bytes() each), row y filtered with filter_of(y): what the zlib
// stream holds.
template <class FilterOf>
std::string png_scanlines(const PngLayout& l, const std::vector<std::string>& rows, FilterOf filter_of) {
  const std::size_t n = l.row_bytes(), bpp = l.pixel_bytes();
  std::string out;
  std::string prior(n, '\0');
  for (std::uint32_t y = 0; y < l.height; ++y) {
    const auto& row = rows[y];
    const PngFilter f = filter_of(y);
    out += static_cast<char>(f);
    for (std::size_t i = 0; i < n; ++i) {
      const int x = static_cast<std::uint8_t>(row[i]);
      const int a = i >= bpp ? static_cast<std::uint8_t>(row[i - bpp]) : 0;
      const int b = static_cast<std::uint8_t>(prior[i]);
      const int c = i >= bpp ? static_cast<std::uint8_t>(prior[i - bpp]) : 0;
      const int predicted = f == PngFilter::kSub       ? a
                            : f == PngFilter::kUp      ? b
                            : f == PngFilter::kAverage ? (a + b) / 2
                            : f == PngFilter::kPaeth   ? paeth_predictor(a, b, c)
                                                       : 0;
      out += static_cast<char>((x - predicted) & 255);
    }
    prior = row;
  }
  return out;
}

// A zlib stream of `raw` (zlib's compress at `level`).
inline std::string zlib_compress(const std::string& raw, int level = Z_DEFAULT_COMPRESSION) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), level);
  out.resize(size);
  return out;
}

// A zlib stream of `raw` flushed after its first `cut` bytes, with the
// block after the flush made one of the reserved type: everything before
// the cut decodes, nothing after it.
inline std::string zlib_compress_damaged_at(const std::string& raw, std::size_t cut,
                                            int level = Z_DEFAULT_COMPRESSION) {
  z_stream z{};
  deflateInit(&z, level);
  std::string out(compressBound(static_cast<uLong>(raw.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  z.avail_in = static_cast<uInt>(cut);
  deflate(&z, Z_FULL_FLUSH);
  const std::size_t flushed = out.size() - z.avail_out;
  z.avail_in = static_cast<uInt>(raw.size() - cut);
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  out[flushed] = 0x07;  // final block, reserved type 3
  return out;
}

// The whole file: signature, header, the zlib stream cut into IDAT chunks
// of at most `piece` bytes, the end.
inline std::string png_file(const PngLayout& l, const std::string& zlib_stream, std::size_t piece = 1 << 16) {
  std::string f = hostile::kPngSignature + png_ihdr(l);
  for (std::size_t at = 0; at < zlib_stream.size(); at += piece)
    f += hostile::png_chunk("IDAT", zlib_stream.substr(at, piece));
  return f + hostile::png_chunk("IEND", "");
}

// Rows of `l` whose byte i of row y is value(y, i).
template <class Value>
std::vector<std::string> png_rows(const PngLayout& l, Value value) {
  std::vector<std::string> rows(l.height, std::string(l.row_bytes(), '\0'));
  for (std::uint32_t y = 0; y < l.height; ++y)
    for (std::size_t i = 0; i < rows[y].size(); ++i) rows[y][i] = static_cast<char>(value(y, i) & 255);
  return rows;
}

}  // namespace support
