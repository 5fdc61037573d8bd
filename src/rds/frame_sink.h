// Where an animation's frames go: one picture file per frame (named by a
// pattern), or one animation file (through the video module).
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "rds/frame_source.h"
#include "stereo/free_generator.h"
#include "video/video_module.h"

namespace rds {

struct SinkShape {
  int width = 0, height = 0;
  int channels = 3;  // 1 grey, 3 colour
  video::Rate rate;
  int quality = -1;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // The byte order the rows must have.
  virtual stereo::RowFormat row_format() const = 0;
  // Frame `index` (its number in the input), rows `stride` bytes apart.
  virtual base::Result<> write(long long index, const std::uint8_t* pixels, long stride) = 0;
  // Completes the output. Without it, an animation file is not created
  // (the frame files written so far stay).
  virtual base::Result<> finish() = 0;
};

// The animation kind `output` names by its extension, or a frame pattern.
enum class OutputKind { kNone, kPattern, kMp4, kWebm, kMkv, kGif, kWebp };
OutputKind output_kind(const std::string& output);

base::Result<std::unique_ptr<FrameSink>> open_frame_sink(const std::string& output, const SinkShape& shape);

// The output's frame rate: --fps (0 when not given), else the input
// video's, else 25 for numbered frames.
video::Rate output_rate(double fps, const FrameSource& source);

// "OUTPUT: holds no animation; ...", the frame files named after `stem`.
std::string holds_no_animation(const std::string& output, const std::string& stem);

}  // namespace rds
