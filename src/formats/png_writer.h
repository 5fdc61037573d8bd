// PNG files written row by row, compressed on several threads: the rows
// are cut into bands, each band is deflated on its own (the way parallel
// gzip tools work), and the bands are joined, in order, into the one zlib
// stream of the file, the checksums of the bands combined into its
// Adler-32. The bytes of a file depend on the rows and the level only,
// never on the number of threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/result.h"

namespace formats {

struct PngLayout {
  int width = 0;
  int height = 0;
  int channels = 1;   // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA; 1 with a palette: indices
  int bit_depth = 8;  // 8, or 16 (samples big-endian in the rows)
  // A palette of up to 256 colours makes an indexed-colour file.
  std::vector<std::array<std::uint8_t, 3>> palette;
};

struct PngWriteOptions {
  int threads = 1;  // compressing threads; 1 compresses on the caller's
  int level = 1;    // zlib's levels 1..9: random dots hardly compress, 1 is the right trade
  // Only rows first_row..end_row-1 (end_row 0: to the last row), for
  // writers that each write a band of one picture and whose outputs are
  // joined end to end. The signature and header come with row 0 and the
  // end of the file with the last row; a part's image data ends on a
  // byte boundary, not final, unless it holds the last row. After it
  // comes a kPartChunk: the Adler-32 of the part's rows (with their
  // filter bytes) and their length in bytes, 64 bits, for the joiner,
  // who drops these chunks and sets the stream's Adler-32 (after the last
  // row, where the last part has its own) from them. A part of no rows
  // writes nothing.
  int first_row = 0;
  int end_row = 0;
};

inline constexpr char kPartChunk[] = "tsPa";

// Where the file's bytes go, in order; false once writing failed.
using PngByteSink = std::function<bool(const std::uint8_t* bytes, std::size_t n)>;

class PngWriter {
 public:
  // Checks the layout and writes the signature and the header.
  static base::Result<std::unique_ptr<PngWriter>> start(const PngLayout& layout, PngByteSink sink,
                                                        const PngWriteOptions& options = {});
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // The next `count` rows, `stride` bytes apart, each width * channels
  // samples in the file's byte order.
  base::Result<> write_rows(const std::uint8_t* rows, int count, std::ptrdiff_t stride);
  // After the last row: the rest of the image data and the end of the file.
  base::Result<> finish();

  class Impl;

 private:
  explicit PngWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// A whole picture in memory as a PNG file's bytes.
base::Result<std::vector<std::uint8_t>> encode_png(const PngLayout& layout, const std::uint8_t* rows,
                                                   std::ptrdiff_t stride,
                                                   const PngWriteOptions& options = {});

}  // namespace formats
