#include "rds/image_writer.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/safe_write.h"
#include "formats/png_writer.h"
#include "formats/targa_header.h"
#include "rds/commit_queue.h"

namespace rds {

namespace {

// Where the bytes go: a safely replaced file or standard output.
class Sink {
 public:
  // `buffer_bytes` of stdio buffer: many small writes (rows) want a big
  // one, a few big ones (deflated bands) a small one.
  base::Result<> open(const std::string& path, std::size_t buffer_bytes) {
    if (path == "-") {
      stream_ = stdout;
      return {};
    }
    if (!base::safe_open(file_, path.c_str())) return base::Error(base::cannot_write_there(path, file_));
    stream_ = file_.stream;
    // Left as it comes (not zeroed), its pages are touched only as stdio
    // fills them.
    buffer_.reset(new char[buffer_bytes]);
    std::setvbuf(stream_, buffer_.get(), _IOFBF, buffer_bytes);
    return {};
  }
  ~Sink() {
    if (file_.stream) base::safe_discard(file_);
  }
  void defer_commit(CommitQueue& queue, int key) {
    if (stream_ != stdout) queue_ = &queue, key_ = key;
  }
  std::FILE* stream() const { return stream_; }
  bool write(const void* data, std::size_t n) {
    if (failed_ || std::fwrite(data, 1, n, stream_) != n) failed_ = true;
    return !failed_;
  }
  base::Result<> finish(const std::string& path) {
    if (stream_ == stdout) {
      if (failed_ || std::fflush(stdout) != 0) return base::Error("writing to standard output failed");
      return {};
    }
    if (failed_) file_.failed = true;
    if (queue_ != nullptr && !file_.failed) {
      // A failed flush is remembered: stdio drops what it could not write,
      // so a second flush would find nothing to fail on.
      if (std::fflush(file_.stream) != 0) file_.failed = true;
    }
    if (queue_ != nullptr && !file_.failed) {
      // The bytes are out; the flush to disk and the rename wait in the
      // queue, which owns the file (and the buffer stdio was given) now.
      auto owned = std::make_shared<Owned>(Owned{file_, std::move(buffer_)});
      file_ = base::SafeFile{};
      queue_->add(key_, [owned, path] {
        return base::safe_commit(owned->file) ? std::string() : base::writing_failed(path);
      });
      return {};
    }
    if (!base::safe_commit(file_)) return base::Error(base::writing_failed(path));
    return {};
  }

 private:
  struct Owned {
    base::SafeFile file;
    std::unique_ptr<char[]> buffer;
  };
  base::SafeFile file_;
  std::FILE* stream_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  bool failed_ = false;
  CommitQueue* queue_ = nullptr;
  int key_ = 0;
};

class TargaWriter : public ImageWriter {
 public:
  base::Result<> start(const std::string& path, int width, int height, int channels, Part part) {
    path_ = path;
    row_bytes_ = static_cast<long>(width) * channels;
    // Rows of a few kilobytes: large writes, fewer system calls for
    // pictures of many megabytes.
    BASE_TRY(sink_.open(path, std::size_t{1} << 20));
    if (part.first != 0 || part.end == part.first) return {};  // a later part, or none: rows alone
    std::uint8_t head[formats::kTgaHeaderSize];
    formats::encode_tga_header(
        formats::make_tga_header(channels == 1 ? formats::kTgaTypeGrey : formats::kTgaTypeTrueColor, width,
                                 height),
        head);
    sink_.write(head, sizeof head);
    return {};
  }
  bool bgr() const override { return true; }
  bool write_rows(const std::uint8_t* rows, int count, long stride) override {
    if (stride == row_bytes_) return sink_.write(rows, static_cast<std::size_t>(row_bytes_) * count);
    for (int i = 0; i < count; ++i)
      if (!sink_.write(rows + i * stride, static_cast<std::size_t>(row_bytes_))) return false;
    return true;
  }
  base::Result<> finish() override { return sink_.finish(path_); }
  void defer_commit(CommitQueue& queue, int key) override { sink_.defer_commit(queue, key); }

 private:
  Sink sink_;
  std::string path_;
  long row_bytes_ = 0;
};

// PNG through the one PNG writer, compressed on `threads` threads.
class PngWriter : public ImageWriter {
 public:
  base::Result<> start(const std::string& path, int width, int height, int channels, int threads,
                       int bit_depth = 8, Part part = {}) {
    path_ = path;
    // Deflated bands come in pieces of tens of kilobytes: a buffer of a
    // megabyte, fresh for every file, would only add a copy and the
    // faulting in of its pages.
    BASE_TRY(sink_.open(path, std::size_t{64} << 10));
    formats::PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.channels = channels;
    layout.bit_depth = bit_depth;
    auto w = formats::PngWriter::start(
        layout, [this](const std::uint8_t* p, std::size_t n) { return sink_.write(p, n); },
        formats::PngWriteOptions{threads, 1, part.first, part.end});
    if (!w) return w.error().context(path);
    png_ = std::move(*w);
    return {};
  }
  bool bgr() const override { return false; }
  bool write_rows(const std::uint8_t* rows, int count, long stride) override {
    if (!png_->write_rows(rows, count, stride)) failed_ = true;
    return !failed_;
  }
  base::Result<> finish() override {
    if (failed_ || !png_->finish()) return base::Error(base::writing_failed(path_));
    return sink_.finish(path_);
  }
  void defer_commit(CommitQueue& queue, int key) override { sink_.defer_commit(queue, key); }

 private:
  Sink sink_;
  std::string path_;
  std::unique_ptr<formats::PngWriter> png_;
  bool failed_ = false;
};

}  // namespace

base::Result<std::unique_ptr<ImageWriter>> ImageWriter::open(const std::string& path, Kind kind, int width,
                                                             int height, int channels, int threads,
                                                             Part part) {
  if (part.end == 0) part.end = height;
  if (kind == Kind::kTarga) {
    auto w = std::make_unique<TargaWriter>();
    BASE_TRY(w->start(path, width, height, channels, part));
    return std::unique_ptr<ImageWriter>(std::move(w));
  }
  auto w = std::make_unique<PngWriter>();
  BASE_TRY(w->start(path, width, height, channels, threads, 8, part));
  return std::unique_ptr<ImageWriter>(std::move(w));
}

base::Result<std::unique_ptr<ImageWriter>> ImageWriter::open_grey16(const std::string& path, int width,
                                                                    int height, int threads) {
  auto w = std::make_unique<PngWriter>();
  BASE_TRY(w->start(path, width, height, 1, threads, 16));
  return std::unique_ptr<ImageWriter>(std::move(w));
}

}  // namespace rds
