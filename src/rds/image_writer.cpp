#include "rds/image_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "base/safe_write.h"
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
    if (!tessaro::safe_open(file_, path.c_str())) {
      error = path +
              ": cannot write there: " + tessaro::safe_open_problem_text(file_.problem, file_.error_number);
      return false;
    }
    stream_ = file_.stream;
    // Large writes: fewer system calls for pictures of many megabytes.
    buffer_.resize(1 << 20);
    std::setvbuf(stream_, buffer_.data(), _IOFBF, buffer_.size());
    return true;
  }
  ~Sink() {
    if (file_.stream) tessaro::safe_discard(file_);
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
    if (!tessaro::safe_commit(file_)) {
      error = path + ": writing failed (disk full or file too large?); nothing was replaced";
      return false;
    }
    return true;
  }

 private:
  tessaro::SafeFile file_;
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
    std::uint8_t head[tessaro::kTgaHeaderSize];
    tessaro::encode_tga_header(
        tessaro::make_tga_header(channels == 1 ? tessaro::kTgaTypeGrey : tessaro::kTgaTypeTrueColor, width,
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

void on_png_error(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void on_png_warning(png_structp, png_const_charp) {}
void png_write_bytes(png_structp png, png_bytep data, png_size_t n) {
  if (!static_cast<Sink*>(png_get_io_ptr(png))->write(data, n)) png_error(png, "write failed");
}
void png_flush_nothing(png_structp) {}

class PngWriter : public ImageWriter {
 public:
  ~PngWriter() override { png_destroy_write_struct(&png_, &info_); }
  bool start(const std::string& path, int width, int height, int channels, std::string& error) {
    path_ = path;
    row_bytes_ = static_cast<long>(width) * channels;
    if (!sink_.open(path, error)) return false;
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    if (png_) info_ = png_create_info_struct(png_);
    if (!png_ || !info_) {
      error = "out of memory";
      return false;
    }
    if (setjmp(png_jmpbuf(png_))) {
      error = path + ": writing failed (disk full or file too large?); nothing was replaced";
      return false;
    }
    png_set_write_fn(png_, &sink_, png_write_bytes, png_flush_nothing);
    // Random dots hardly compress: a light level costs little size and
    // keeps the one writing thread from holding up the renderers.
    png_set_compression_level(png_, 1);
    png_set_IHDR(png_, info_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png_, info_);
    return true;
  }
  bool bgr() const override { return false; }
  bool write_rows(const std::uint8_t* rows, int count, long stride) override {
    if (failed_) return false;
    if (setjmp(png_jmpbuf(png_))) {
      failed_ = true;
      return false;
    }
    for (int i = 0; i < count; ++i) png_write_row(png_, rows + i * stride);
    return true;
  }
  bool finish(std::string& error) override {
    if (!failed_) {
      if (setjmp(png_jmpbuf(png_))) {
        failed_ = true;
      } else {
        png_write_end(png_, nullptr);
      }
    }
    if (failed_) {
      error = path_ + ": writing failed (disk full or file too large?); nothing was replaced";
      return false;
    }
    return sink_.finish(path_, error);
  }

 private:
  Sink sink_;
  std::string path_;
  long row_bytes_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<ImageWriter> ImageWriter::open(const std::string& path, Kind kind, int width, int height,
                                               int channels, std::string& error) {
  if (kind == Kind::kTarga) {
    auto w = std::make_unique<TargaWriter>();
    if (!w->start(path, width, height, channels, error)) return nullptr;
    return w;
  }
  auto w = std::make_unique<PngWriter>();
  if (!w->start(path, width, height, channels, error)) return nullptr;
  return w;
}

}  // namespace rds
