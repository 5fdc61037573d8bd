// The video layer as the batch command sees it: depth videos read frame by
// frame and animations written frame by frame, behind a small interface
// that a shared module (tessaro-video.so) hands out. FFmpeg's libraries,
// giflib and libwebp are loaded with the module, only when a run reads or
// writes a video, so a still run starts without them.
//
// The module may carry a C++ runtime of its own: nothing but plain types
// crosses this interface, and no exception leaves it.
#pragma once

#include <cstdint>
#include <cstdio>

namespace video {

// Bumped whenever anything below changes; a module of another version is
// not used.
inline constexpr int kModuleVersion = 4;
inline constexpr int kErrorSize = 256;

struct Rate {
  int num = 25, den = 1;  // frames per second as num / den
};

// The frames of a video, decoded one after another: as 16-bit grey
// (brightness, 0 black .. 65535 white, at the video's own precision) for
// depth, or as 8-bit red, green, blue for stereograms to decode.
class FrameReader {
 public:
  virtual ~FrameReader() = default;
  virtual Rate rate() const = 0;
  // What the file says it holds, or failing that its duration at its
  // rate (which may be a frame off); -1 when it says neither.
  virtual long long frame_count() const = 0;
  // The size of the stream's frames, as the file gives it.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The next frame: 1 with `samples` pointing at width * height values
  // (valid until the next call), 0 after the last frame, -1 when the frame
  // cannot be decoded (error() says why, as a line without the frame
  // number).
  virtual int next(const std::uint16_t*& samples, int& width, int& height) = 0;
  // The same with the frame as red, green, blue bytes (3 * width a row).
  virtual int next_rgb(const std::uint8_t*& rgb, int& width, int& height) = 0;
  // The next frame decoded and passed over, not converted: 1, 0 after the
  // last frame, -1 as next() fails.
  virtual int skip() = 0;
  virtual const char* error() const = 0;
  // The frame the failure belongs to, counted from 0: the one being
  // returned, or the one whose data the decoder refused (which, with
  // frames decoded ahead, may be a later one than next() was asked for).
  virtual long long error_frame() const = 0;
};

struct ReaderSettings {
  // Frames decoded ahead on threads of their own: faster, but a damaged
  // frame's failure may be told at an earlier one (for a look through the
  // video, not for the frames a run makes).
  bool decode_ahead = false;
};

enum class Container { kMp4, kWebm, kMkv, kGif, kWebp };

struct WriterSettings {
  Container container = Container::kMp4;
  int width = 0, height = 0;
  int channels = 3;  // 1 grey, 3 red, green, blue
  Rate rate;
  int quality = -1;     // the codec's constant-quality level (CRF); -1 its default here
  bool colour = false;  // the picture has colour: the chroma is kept whole
  // The temporary file the caller opened and will commit: GIF and WebP
  // bytes go to `stream`, FFmpeg opens `path` itself.
  std::FILE* stream = nullptr;
  const char* path = nullptr;
};

// An animation written frame by frame; nothing is complete before finish().
class FrameWriter {
 public:
  virtual ~FrameWriter() = default;
  // One frame of height rows, `stride` bytes apart, of width * channels
  // bytes each (grey, or red, green, blue).
  virtual bool write(const std::uint8_t* pixels, long stride) = 0;
  virtual bool finish() = 0;
  virtual const char* error() const = 0;
};

struct Module {
  int version;
  // Null with a line in `error` (kErrorSize bytes) when the file cannot be
  // read as a video.
  FrameReader* (*open_reader)(const char* path, const ReaderSettings& settings, char* error);
  FrameWriter* (*open_writer)(const WriterSettings& settings, char* error);
};

}  // namespace video

// The module's one entry point.
extern "C" const video::Module* tessaro_video_module();
