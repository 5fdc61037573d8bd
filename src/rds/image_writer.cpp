#include "rds/image_writer.h"

#include <cstdio>
#include <vector>

#include "base/safe_write.h"
#include "formats/png_writer.h"
#include "formats/targa_header.h"

namespace rds {

namespace {

// Where the bytes go: a safely replaced file or standard output.
class Sink {
 public:
  bool open(const std::string& path, std::string& error) {
    if (path == "-") {
      stream_ = stdout;
      return true;
    }
    if (!base::safe_open(file_, path.c_str())) {
      error =
          path + ": cannot write there: " + base::safe_open_problem_text(file_.problem, file_.error_number);
      return false;
    }
    stream_ = file_.stream;
    // Large writes: fewer system calls for pictures of many megabytes.
    buffer_.resize(1 << 20);
    std::setvbuf(stream_, buffer_.data(), _IOFBF, buffer_.size());
    return true;
  }
  ~Sink() {
    if (file_.stream) base::safe_discard(file_);
  }
  std::FILE* stream() const { return stream_; }
  bool write(const void* data, std::size_t n) {
    if (failed_ || std::fwrite(data, 1, n, stream_) != n) failed_ = true;
    return !failed_;
  }
  bool finish(const std::string& path, std::string& error) {
    if (stream_ == stdout) {
      if (failed_ || std::fflush(stdout) != 0) {
        error = "writing to standard output failed";
        return false;
      }
      return true;
    }
    if (failed_) file_.failed = true;
    if (!base::safe_commit(file_)) {
      error = base::writing_failed(path);
      return false;
    }
    return true;
  }

 private:
  base::SafeFile file_;
  std::FILE* stream_ = nullptr;
  std::vector<char> buffer_;
  bool failed_ = false;
};

class TargaWriter : public ImageWriter {
 public:
  bool start(const std::string& path, int width, int height, int channels, std::string& error) {
    path_ = path;
    row_bytes_ = static_cast<long>(width) * channels;
    if (!sink_.open(path, error)) return false;
    std::uint8_t head[formats::kTgaHeaderSize];
    formats::encode_tga_header(
        formats::make_tga_header(channels == 1 ? formats::kTgaTypeGrey : formats::kTgaTypeTrueColor, width,
                                 height),
        head);
    sink_.write(head, sizeof head);
    return true;
  }
  bool bgr() const override { return true; }
  bool write_rows(const std::uint8_t* rows, int count, long stride) override {
    if (stride == row_bytes_) return sink_.write(rows, static_cast<std::size_t>(row_bytes_) * count);
    for (int i = 0; i < count; ++i)
      if (!sink_.write(rows + i * stride, static_cast<std::size_t>(row_bytes_))) return false;
    return true;
  }
  bool finish(std::string& error) override { return sink_.finish(path_, error); }

 private:
  Sink sink_;
  std::string path_;
  long row_bytes_ = 0;
};

// PNG through the one PNG writer, compressed on `threads` threads.
class PngWriter : public ImageWriter {
 public:
  bool start(const std::string& path, int width, int height, int channels, int threads, std::string& error,
             int bit_depth = 8) {
    path_ = path;
    if (!sink_.open(path, error)) return false;
    formats::PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.channels = channels;
    layout.bit_depth = bit_depth;
    auto w = formats::PngWriter::start(
        layout, [this](const std::uint8_t* p, std::size_t n) { return sink_.write(p, n); },
        formats::PngWriteOptions{threads, 1});
    if (!w) {
      error = path + ": " + w.error().message();
      return false;
    }
    png_ = std::move(*w);
    return true;
  }
  bool bgr() const override { return false; }
  bool write_rows(const std::uint8_t* rows, int count, long stride) override {
    if (!png_->write_rows(rows, count, stride)) failed_ = true;
    return !failed_;
  }
  bool finish(std::string& error) override {
    if (failed_ || !png_->finish()) {
      error = base::writing_failed(path_);
      return false;
    }
    return sink_.finish(path_, error);
  }

 private:
  Sink sink_;
  std::string path_;
  std::unique_ptr<formats::PngWriter> png_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<ImageWriter> ImageWriter::open(const std::string& path, Kind kind, int width, int height,
                                               int channels, std::string& error, int threads) {
  if (kind == Kind::kTarga) {
    auto w = std::make_unique<TargaWriter>();
    if (!w->start(path, width, height, channels, error)) return nullptr;
    return w;
  }
  auto w = std::make_unique<PngWriter>();
  if (!w->start(path, width, height, channels, threads, error)) return nullptr;
  return w;
}

std::unique_ptr<ImageWriter> ImageWriter::open_grey16(const std::string& path, int width, int height,
                                                      std::string& error, int threads) {
  auto w = std::make_unique<PngWriter>();
  if (!w->start(path, width, height, 1, threads, error, 16)) return nullptr;
  return w;
}

}  // namespace rds
