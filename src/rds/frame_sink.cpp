/*
 * Takes an animation's finished frames and puts them either in numbered picture files or in one
 * animation file, as the output name tells. open_frame_sink builds the sink; the caller then gives
 * rows in the order row_format names, one write per frame, and ends with finish. Numbered files
 * are queued for background threads, so a failure there shows at a later write or at finish.
 * Animation frames are handed to the video module's writer within the call.
 */
#include "rds/frame_sink.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "base/safe_write.h"
#include "rds/frame_pattern.h"
#include "rds/image_writer.h"
#include "rds/video_library.h"

namespace rds {

namespace {

// Looks for the last dot or slash together, so a dot in a directory name does not count: "a.b/c"
// gives no extension, "a/B.PNG" gives "png".
std::string lower_extension(const std::string& name) {
  const auto dot = name.find_last_of("./");
  if (dot == std::string::npos || name[dot] != '.') return {};
  std::string ext = name.substr(dot + 1);
  // tolower takes only unsigned char values or EOF, and a plain char can be negative for a byte
  // outside ASCII.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// One picture file per frame, each written through a temporary of its
// own: a frame file is complete or not there. A file is made durable
// (flushed to disk) before it is renamed, which takes a good part of a
// frame's time on its own: the frames are written on a few threads of
// their own, in the order they come, from copies of their pixels.
class PatternSink : public FrameSink {
 public:
  PatternSink(std::string pattern, const SinkShape& shape) : pattern_(std::move(pattern)), shape_(shape) {
    kind_ = lower_extension(pattern_) == "png" ? ImageWriter::Kind::kPng : ImageWriter::Kind::kTarga;
    row_bytes_ = static_cast<long>(shape.width) * shape.channels;
    // The threads read kind_ and row_bytes_ without the lock, so both are set before any thread
    // starts.
    for (int i = 0; i < kWriters; ++i) writers_.emplace_back([this] { write_frames(); });
  }
  ~PatternSink() override { finish_writes(); }
  stereo::RowFormat row_format() const override {
    if (shape_.channels == 1) return stereo::RowFormat::kGrey;
    // Targa files hold blue first, so colour rows are asked for in that order and need no
    // swapping.
    return kind_ == ImageWriter::Kind::kTarga ? stereo::RowFormat::kBgr : stereo::RowFormat::kRgb;
  }
  base::Result<> write(long long index, const std::uint8_t* pixels, long stride) override {
    std::unique_lock lock(m_);
    // A full queue holds the caller back, which bounds the memory used. A failed write ends the
    // wait too, and its error is returned instead of taking more frames.
    room_.wait(lock, [&] { return queue_.size() < kQueued || !error_.empty(); });
    if (!error_.empty()) return base::Error(error_);
    // A buffer written before, if one is free: the same few buffers for
    // the whole run.
    Frame frame{index, {}};
    if (!spare_.empty()) {
      frame.pixels = std::move(spare_.back());
      spare_.pop_back();
    }
    // The pixels are copied without the lock, so the writers can go on meanwhile; the frame
    // belongs to this call alone until it is queued.
    lock.unlock();
    frame.pixels.resize(static_cast<std::size_t>(row_bytes_) * shape_.height);
    // Copied row by row to drop any padding: the queued rows lie row_bytes_ apart, whatever the
    // stride was.
    for (int y = 0; y < shape_.height; ++y)
      std::copy(pixels + y * stride, pixels + y * stride + row_bytes_,
                frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * row_bytes_);
    lock.lock();
    queue_.push_back(std::move(frame));
    ready_.notify_one();
    // Success means only that the frame is queued; its file may still fail.
    return {};
  }
  base::Result<> finish() override {
    finish_writes();
    // Read without the lock, as the writers have been joined by now.
    if (!error_.empty()) return base::Error(error_);
    return {};
  }

 private:
  static constexpr int kWriters = 4;
  // With one caller there are at most 8 pixel buffers: 3 queued and 4 being written when write
  // finds room, and the one it then fills.
  static constexpr std::size_t kQueued = 4;
  struct Frame {
    long long index;
    std::vector<std::uint8_t> pixels;
  };

  // Every frame queued is written, also when the run ends early.
  void finish_writes() {
    {
      std::lock_guard lock(m_);
      // Set under the lock, so that a writer cannot miss the wake-up between testing ending_ and
      // falling asleep.
      ending_ = true;
    }
    ready_.notify_all();
    // After finish, the destructor comes here again and finds no threads left to join.
    writers_.clear();  // joins
  }

  // One frame's file: what went wrong, or nothing.
  std::string write_frame(const Frame& frame) const {
    const std::string name = frame_file_name(pattern_, frame.index);
    auto writer = ImageWriter::open(name, kind_, shape_.width, shape_.height, shape_.channels);
    if (!writer) return writer.error().message();
    if (!(*writer)->write_rows(frame.pixels.data(), shape_.height, row_bytes_))
      return name + ": " + base::kWritingFailed;
    if (const auto finished = (*writer)->finish(); !finished) return finished.error().message();
    return {};
  }

  // Each writer thread's loop. The lock is held except while a file is written, so the writers
  // share the queue but write side by side.
  void write_frames() {
    std::unique_lock lock(m_);
    for (;;) {
      ready_.wait(lock, [&] { return !queue_.empty() || ending_; });
      // The wait ends with an empty queue only when ending_ is set, so frames still queued at the
      // end are written first.
      if (queue_.empty()) return;
      Frame frame = std::move(queue_.front());
      queue_.pop_front();
      room_.notify_one();
      lock.unlock();
      const std::string error = write_frame(frame);
      lock.lock();
      spare_.push_back(std::move(frame.pixels));
      if (!error.empty() && error_.empty()) {
        error_ = error;
        // Wakes a write that waits for room, so it can return the error at once.
        room_.notify_all();
      }
    }
  }

  std::string pattern_;
  SinkShape shape_;
  ImageWriter::Kind kind_;
  long row_bytes_ = 0;
  std::mutex m_;
  std::condition_variable ready_, room_;
  std::deque<Frame> queue_;
  std::vector<std::vector<std::uint8_t>> spare_;
  bool ending_ = false;
  std::string error_;  // the first write that failed
  // Declared last, so the mutex, the queue and the rest exist before the threads and outlive them.
  std::vector<std::jthread> writers_;
};

// One animation file, through a temporary that replaces the target only
// when the animation is complete.
class AnimationSink : public FrameSink {
 public:
  ~AnimationSink() override {
    // The writer was given file_.stream, so it goes before the file is discarded.
    writer_.reset();
    if (file_.stream) base::safe_discard(file_);
  }
  base::Result<> open(const std::string& output, video::Container container, const SinkShape& shape) {
    output_ = output;
    grey_ = shape.channels == 1;
    // Fetched before the temporary is made: without the module, the output's directory is not
    // touched.
    auto module = video_module();
    if (!module) return module.error();
    if (!base::safe_open(file_, output.c_str())) return base::Error(base::cannot_write_there(output, file_));
    // FFmpeg opens the temporary file by name: "file:" keeps a colon in
    // the name from being taken for a protocol.
    temp_url_ = std::string("file:") + file_.temp;
    video::WriterSettings s;
    s.container = container;
    s.width = shape.width;
    s.height = shape.height;
    s.channels = shape.channels;
    s.rate = shape.rate;
    s.quality = shape.quality;
    s.colour = shape.channels == 3;
    s.stream = file_.stream;
    // Points into temp_url_, a member, so the name stays valid as long as the sink lives and is
    // not changed.
    s.path = temp_url_.c_str();
    char error[video::kErrorSize] = {};
    writer_.reset((*module)->open_writer(s, error));
    // The temporary made above is left to the destructor, which discards it.
    if (!writer_) return base::Error(output + ": " + error);
    return {};
  }
  stereo::RowFormat row_format() const override {
    return grey_ ? stereo::RowFormat::kGrey : stereo::RowFormat::kRgb;
  }
  base::Result<> write(long long, const std::uint8_t* pixels, long stride) override {
    if (!writer_->write(pixels, stride)) return base::Error(output_ + ": " + writer_->error());
    return {};
  }
  base::Result<> finish() override {
    if (!writer_->finish()) return base::Error(output_ + ": " + writer_->error() + "; nothing was replaced");
    // The writer is gone before the stream is flushed and committed. Neither write nor finish may
    // be called after this, as both use writer_.
    writer_.reset();
    if (std::fflush(file_.stream) != 0) file_.failed = true;
    if (!base::safe_commit(file_)) return base::Error(base::writing_failed(output_));
    return {};
  }

 private:
  std::string output_, temp_url_;
  bool grey_ = false;
  base::SafeFile file_;
  std::unique_ptr<video::FrameWriter> writer_;
};

}  // namespace

OutputKind output_kind(const std::string& output) {
  const std::string ext = lower_extension(output);
  // The pattern is tested before the animation extensions: "f%03d.mp4" is kNone, not an MP4 file.
  if (is_frame_pattern(output))
    return ext == "png" || ext == "tga" ? OutputKind::kPattern : OutputKind::kNone;
  if (ext == "mp4") return OutputKind::kMp4;
  if (ext == "webm") return OutputKind::kWebm;
  if (ext == "mkv") return OutputKind::kMkv;
  if (ext == "gif") return OutputKind::kGif;
  if (ext == "webp") return OutputKind::kWebp;
  return OutputKind::kNone;
}

video::Rate output_rate(double fps, const FrameSource& source) {
  constexpr int kSequenceFps = 25;
  if (fps <= 0) return source.has_rate() ? source.rate() : video::Rate{kSequenceFps, 1};
  // Whole rates exactly, others to 1/1001.
  const double whole = std::round(fps);
  if (std::abs(fps - whole) < 1e-9) return {static_cast<int>(whole), 1};
  // 29.97 times 1001 is 29999.97, rounded to 30000; it shares no factor with 1001, so the rate is
  // 30000/1001.
  const int num = static_cast<int>(std::lround(fps * 1001));
  const int g = std::gcd(num, 1001);
  return {num / g, 1001 / g};
}

std::string holds_no_animation(const std::string& output, const std::string& stem) {
  return output +
         ": holds no animation; name a .mp4, .webm, .mkv, .gif or .webp file, or frame files such as " +
         stem + "%04d.png or " + stem + "%04d.tga";
}

base::Result<std::unique_ptr<FrameSink>> open_frame_sink(const std::string& output, const SinkShape& shape) {
  const OutputKind kind = output_kind(output);
  if (kind == OutputKind::kPattern)
    return std::unique_ptr<FrameSink>(std::make_unique<PatternSink>(output, shape));
  // kNone would come out as kWebp here, so the output must be a name that output_kind accepts.
  const video::Container container = kind == OutputKind::kMp4    ? video::Container::kMp4
                                     : kind == OutputKind::kWebm ? video::Container::kWebm
                                     : kind == OutputKind::kMkv  ? video::Container::kMkv
                                     : kind == OutputKind::kGif  ? video::Container::kGif
                                                                 : video::Container::kWebp;
  auto sink = std::make_unique<AnimationSink>();
  BASE_TRY(sink->open(output, container, shape));
  return std::unique_ptr<FrameSink>(std::move(sink));
}

}  // namespace rds
