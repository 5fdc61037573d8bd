// Stereograms of any size written row by row, as uncompressed Targa or as
// PNG, to a file (through a temporary that replaces the target only when
// complete) or to standard output.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"

namespace rds {

class CommitQueue;

// Rows first..end-1 of the picture only (end 0: to its last row): the
// files of all the parts, joined in order, are the picture's file. Only
// the part with row 0 has the header, only the one with the last row the
// end; a PNG part's image data is left open for the next part's (see
// formats::PngWriteOptions), the joiner sets its checksum.
struct ImagePart {
  int first = 0, end = 0;
};

class ImageWriter {
 public:
  enum class Kind { kTarga, kPng };
  using Part = ImagePart;
  // `channels` is 1 (grey) or 3 (RGB). An Error when the output cannot be
  // created. PNG files are compressed on `threads` threads.
  static base::Result<std::unique_ptr<ImageWriter>> open(const std::string& path, Kind kind, int width,
                                                         int height, int channels, int threads = 1,
                                                         Part part = {});
  // A 16-bit grey PNG; its rows are two bytes a sample, most significant first.
  static base::Result<std::unique_ptr<ImageWriter>> open_grey16(const std::string& path, int width,
                                                                int height, int threads = 1);
  virtual ~ImageWriter() = default;
  // The bytes rows must have: grey bytes, or blue, green, red for Targa
  // and red, green, blue for PNG, so the renderer can fill them directly.
  virtual bool bgr() const = 0;
  // Appends `count` rows (of the part), `stride` bytes apart. False once a write failed.
  virtual bool write_rows(const std::uint8_t* rows, int count, long stride) = 0;
  // Completes the file; an Error (nothing replaced) otherwise. Without it,
  // the destructor throws the temporary file away.
  virtual base::Result<> finish() = 0;
  // From here on, finish() writes out the bytes and leaves the flush to
  // disk and the rename to `queue` (a failure there is said under `key`).
  // Not for standard output.
  virtual void defer_commit(CommitQueue& queue, int key) = 0;
};

}  // namespace rds
