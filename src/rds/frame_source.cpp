/*
 * Opens an input as a series of frames and reads each one as depth codes or as an RGB picture.
 * open_frame_source sends video names to the video module's reader and other names to picture
 * files: a numbered run, a single file, or standard input held in memory. Picture sources know
 * their count from the start and find each frame by its index alone. A video keeps one decoding
 * position that only moves forward, so its frames must be asked for in rising order. frames_end
 * turns a requested range into the index to stop at.
 */
#include "rds/frame_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <memory>

#include "base/standard_input.h"
#include "formats/picture_reader.h"
#include "rds/frame_pattern.h"
#include "rds/options.h"
#include "rds/picture_input.h"
#include "rds/video_library.h"

namespace rds {

namespace {

constexpr const char* kNoPixels = "the picture has no pixels";

// stat follows symbolic links, so a link to a regular file counts, while a directory or a pipe
// does not.
bool is_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A picture's rows as depth codes.
class DepthSink : public formats::PictureSink {
 public:
  // Keeps a reference, so the depth map must outlive the sink.
  explicit DepthSink(stereo::DepthMap16& depth) : depth_(depth) {}
  base::Result<> begin(const formats::PictureShape& s) override {
    // The size is checked before the buffer is resized, so a header with a huge size allocates
    // nothing here.
    BASE_TRY(picture_size_allowed(s));
    if (s.width <= 0 || s.height <= 0) return base::Error(kNoPixels);
    shape_ = s;
    depth_.width = s.width;
    depth_.height = s.height;
    depth_.depth.resize(static_cast<std::size_t>(s.width) * s.height);
    return {};
  }
  void row(int y, const std::uint16_t* samples) override {
    std::uint16_t* const out = place(y);
    // Equal pointers mean the reader decoded straight into the buffer row_target gave it, and
    // nothing is left to convert.
    if (samples != out) to_depth_codes(shape_, samples, out);
  }
  // 16-bit grey samples are depth codes as they are: the reader makes
  // them in place.
  std::uint16_t* row_target(int y) override {
    // Null for other shapes, whose samples row() has to convert.
    return shape_.channels == 1 && shape_.max_value == 65535 ? place(y) : nullptr;
  }

 private:
  // Valid only after begin has set the shape and sized the buffer. The cast keeps the offset from
  // being worked out in int.
  std::uint16_t* place(int y) { return depth_.depth.data() + static_cast<std::size_t>(y) * shape_.width; }

  stereo::DepthMap16& depth_;
  formats::PictureShape shape_;
};

// Only the size: the reading stops at the header.
class ShapeSink : public formats::PictureSink {
 public:
  base::Result<> begin(const formats::PictureShape& s) override {
    shape = s;
    known = true;
    // Failing is how the sink stops the reader. Those who use it test known instead of the result,
    // so this text is dropped once the size is there.
    return base::Error("(size only)");
  }
  void row(int, const std::uint16_t*) override {}
  formats::PictureShape shape;
  bool known = false;
};

// Standard input read whole: each read decodes the bytes held, through
// a stream of its own (reads may come from several threads).
class HeldPicture {
 public:
  explicit HeldPicture(std::unique_ptr<base::HeldInput> held) : held_(std::move(held)) {}
  template <class Read>
  base::Result<> read(Read read) const {
    // fmemopen wants a pointer to non-const, but a stream opened with "rb" only reads, so the
    // shared bytes stay as they are.
    auto* bytes = const_cast<std::uint8_t*>(held_->bytes.data());
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(fmemopen(bytes, held_->bytes.size(), "rb"),
                                                            std::fclose);
    if (!f) return base::Error("cannot read standard input");
    return read(f.get(), static_cast<long long>(held_->bytes.size()));
  }

 private:
  std::unique_ptr<base::HeldInput> held_;
};

// Picture files: numbered ones, or a single one (standard input too).
class FileSource : public FrameSource {
 public:
  FileSource(std::string pattern, long long first, long long count, int width, int height,
             std::shared_ptr<const HeldPicture> held = nullptr)
      : pattern_(std::move(pattern)),
        first_(first),
        count_(count),
        width_(width),
        height_(height),
        held_(std::move(held)) {}
  bool random_access() const override { return true; }
  long long count() const override { return count_; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  base::Result<bool> read(long long index, stereo::DepthMap16& depth) override {
    // Past the end is an answer, not a failure: the caller gets false and no error.
    if (index >= count_) return false;
    const std::string path = name(index);
    DepthSink sink(depth);
    const auto read =
        held_
            ? held_->read([&](std::FILE* f, long long size) { return formats::read_picture(f, size, sink); })
            : formats::read_picture(path, sink);
    if (!read) return read.error().context(path);
    return true;
  }
  base::Result<bool> read_rgb(long long index, stereo::RgbImage& picture) override {
    if (index >= count_) return false;
    const std::string path = name(index);
    const auto read =
        held_ ? held_->read([&](std::FILE* f, long long size) { return read_rgb_image(f, size, picture); })
              : read_rgb_image(path, picture);
    if (!read) return read.error().context(path);
    // For depth, DepthSink::begin refuses empty pictures; here the picture is filled without that
    // sink, so it is tested afterwards.
    if (picture.width <= 0 || picture.height <= 0) return base::Error(kNoPixels).context(path);
    return true;
  }

 private:
  std::string name(long long index) const {
    // With first_ 1 and "depth%04d.png", index 0 is depth0001.png. A single picture keeps its name
    // unchanged, so a "%" in it is not taken for a field.
    return count_ == 1 && first_ < 0 ? pattern_ : frame_file_name(pattern_, first_ + index);
  }

  std::string pattern_;
  long long first_, count_;  // first_ < 0: a single picture
  int width_, height_;
  std::shared_ptr<const HeldPicture> held_;  // standard input, read once
};

base::Result<formats::PictureShape> shape_of(const std::string& path) {
  ShapeSink sink;
  const auto read = formats::read_picture(path, sink);
  // The read ends in an error even when all went well, because ShapeSink stops it; its error
  // counts only when no size was seen.
  if (!sink.known) return read.error().context(path);
  if (sink.shape.width <= 0 || sink.shape.height <= 0) return base::Error(kNoPixels).context(path);
  return sink.shape;
}

base::Result<std::unique_ptr<FrameSource>> open_files(const std::string& input) {
  if (input == "-") {
    // Standard input can be read only once: held, and its size taken
    // from the bytes.
    auto bytes = base::read_standard_input();
    if (!bytes) return bytes.error().context(input);
    auto held = std::make_shared<const HeldPicture>(std::move(*bytes));
    ShapeSink sink;
    const auto read =
        held->read([&](std::FILE* f, long long size) { return formats::read_picture(f, size, sink); });
    if (!sink.known) return read.error().context(input);
    if (sink.shape.width <= 0 || sink.shape.height <= 0) return base::Error(kNoPixels).context(input);
    return std::unique_ptr<FrameSource>(
        std::make_unique<FileSource>(input, -1, 1, sink.shape.width, sink.shape.height, std::move(held)));
  }
  if (!is_frame_pattern(input)) {
    auto shape = shape_of(input);
    if (!shape) return shape.error();
    return std::unique_ptr<FrameSource>(
        std::make_unique<FileSource>(input, -1, 1, shape->width, shape->height));
  }
  // Counted from the lowest number present among 0 to 4, up to the first
  // number missing.
  long long first = 0;
  while (first <= 4 && !is_file(frame_file_name(input, first))) ++first;
  // Reached with first at 5 when none of 0 to 4 is there, so a run that starts at 5 or later is
  // not found.
  if (first > 4)
    return base::Error(input + ": no frame file matches (looked for " + frame_file_name(input, 0) + " to " +
                       frame_file_name(input, 4) + ")");
  // With files 2, 3 and 5, first is 2 and the count stops at 2 because 4 is missing; file 5 is
  // left out.
  long long count = 1;
  while (is_file(frame_file_name(input, first + count))) ++count;
  // Only the first file is opened for its size. Later ones may differ, as each read sets the size
  // of the map or picture it fills.
  auto shape = shape_of(frame_file_name(input, first));
  // The 0 is the index in the run, not the number in the file's name.
  if (!shape) return shape.error().context("frame 0");
  return std::unique_ptr<FrameSource>(
      std::make_unique<FileSource>(input, first, count, shape->width, shape->height));
}

class VideoSource : public FrameSource {
 public:
  // Takes ownership of the reader.
  explicit VideoSource(video::FrameReader* reader) : reader_(reader) {}
  bool random_access() const override { return false; }
  bool has_rate() const override { return true; }
  video::Rate rate() const override { return reader_->rate(); }
  long long count() const override { return -1; }
  long long count_hint() const override { return reader_->frame_count(); }
  int width() const override { return reader_->width(); }
  int height() const override { return reader_->height(); }
  base::Result<bool> read(long long index, stereo::DepthMap16& depth) override {
    const std::uint16_t* samples = nullptr;
    int w = 0, h = 0;
    const auto got = next(
        index, [&] { return reader_->next(samples, w, h); }, w, h);
    // A failure or the end of the video is passed on before samples is used.
    if (!got || !*got) return got;
    depth.width = w;
    depth.height = h;
    // Copied, so the depth map does not depend on the reader's buffer afterwards.
    depth.depth.assign(samples, samples + static_cast<std::size_t>(w) * h);
    return true;
  }
  base::Result<bool> read_rgb(long long index, stereo::RgbImage& picture) override {
    const std::uint8_t* rgb = nullptr;
    int w = 0, h = 0;
    const auto got = next(
        index, [&] { return reader_->next_rgb(rgb, w, h); }, w, h);
    if (!got || !*got) return got;
    picture.width = w;
    picture.height = h;
    picture.rgb.assign(rgb, rgb + static_cast<std::size_t>(w) * h * 3);
    return true;
  }

 private:
  // Decodes up to frame `index` (the frames before it passed over) and
  // that frame with `decode` (the reader's next or next_rgb, filling w and
  // h): true with that frame, false past the end.
  template <class Decode>
  base::Result<bool> next(long long index, Decode decode, const int& w, const int& h) {
    // With next_ at 2 and index 5, frames 2, 3 and 4 are skipped, 5 is decoded and next_ ends at
    // 6. There is no way back: for an index below next_, the frame next in line is decoded
    // instead.
    for (;; ++next_) {
      const int r = next_ < index ? reader_->skip() : decode();
      // The reader's answer is below 0 for a failure, 0 for the end and above 0 for a frame.
      if (r < 0)
        return base::Error("frame " + std::to_string(reader_->error_frame()) + ": " + reader_->error());
      if (r == 0) return false;
      if (next_ < index) continue;  // frames before the range
      // w and h refer to the caller's variables, which decode has just filled. Each decoded frame
      // is tested before the caller copies it, and the product is taken in long long so that it
      // cannot overflow.
      if (static_cast<long long>(w) * h > kMaxInputPixels)
        return base::Error("frame " + std::to_string(next_) + ": the frame is too large (" +
                           std::to_string(w) + " x " + std::to_string(h) + ")");
      // Returning passes by the loop's own increment, so the position is moved on here.
      ++next_;
      return true;
    }
  }

  std::unique_ptr<video::FrameReader> reader_;
  long long next_ = 0;
};

}  // namespace

bool is_video_name(const std::string& name) {
  static const char* const extensions[] = {"mp4", "m4v", "mov",  "mkv", "webm", "avi", "gif", "mpg", "mpeg",
                                           "ts",  "mts", "m2ts", "flv", "ogv",  "nut", "y4m", "ivf", "3gp"};
  // A dot before the last slash belongs to a directory: "clips.mp4/frame" is not a video name.
  const auto dot = name.find_last_of("./");
  if (dot == std::string::npos || name[dot] != '.') return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::any_of(std::begin(extensions), std::end(extensions), [&](const char* e) { return ext == e; });
}

base::Result<std::unique_ptr<FrameSource>> open_frame_source(const std::string& input,
                                                             VideoDecoding decoding) {
  // A pattern wins over a video extension: "f%02d.gif" is read as numbered picture files. Standard
  // input, "-", has no extension and goes this way too.
  if (!is_video_name(input) || is_frame_pattern(input)) return open_files(input);
  auto module = video_module();
  if (!module) return module.error();
  if (!is_file(input)) {
    struct stat st;
    // The second stat only picks the message, telling a missing name from a directory or another
    // special file.
    return base::Error(input + (stat(input.c_str(), &st) != 0 ? ": no such file" : ": not a regular file"));
  }
  char error[video::kErrorSize] = {};
  video::ReaderSettings settings;
  settings.decode_ahead = decoding == VideoDecoding::kAhead;
  video::FrameReader* reader = (*module)->open_reader(input.c_str(), settings, error);
  // A null reader means the opening failed, with the reason in error.
  if (!reader) return base::Error(input + ": " + error);
  return std::unique_ptr<FrameSource>(std::make_unique<VideoSource>(reader));
}

base::Result<long long> frames_end(const FrameSource& source, const std::string& input, long long first,
                                   long long last) {
  // The given last frame is included: 10 to 19 ends at 20, or at 15 when the source has only 15
  // frames. A negative last puts no limit of its own.
  long long end = last >= 0 ? last + 1 : LLONG_MAX;
  // The end may then lie past the video's last frame; a read there returns false, which is the
  // sign to stop.
  if (source.count() < 0) return end;  // a video counted only by reading it
  if (first >= source.count())
    return base::Error("--frames: " + input + " has only " + std::to_string(source.count()) +
                       " frames (0 to " + std::to_string(source.count() - 1) + ")");
  return std::min(end, source.count());
}

}  // namespace rds
