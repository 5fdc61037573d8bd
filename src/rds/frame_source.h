// The frames of an animation: numbered picture files, a video (read
// through the video module) or one still picture, as depth (to make
// stereograms of) or as pictures (stereograms to decode).
#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "stereo/free_generator.h"
#include "video/video_module.h"

namespace rds {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Frames may be read in any order from any thread (files), or only one
  // after another from one thread at a time (a video).
  virtual bool random_access() const = 0;
  // Frames per second, when the source has a rate of its own.
  virtual bool has_rate() const { return false; }
  virtual video::Rate rate() const { return {}; }
  // The number of frames; -1 when it is known only at the end (a video).
  virtual long long count() const = 0;
  // The number of frames as far as known before reading them: a video's
  // may be a frame off; -1 when nothing tells.
  virtual long long count_hint() const { return count(); }
  // The first frame's size, known before any frame is read.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Frame `index` (0 first) as depth codes; false past the last frame.
  // A video is read in order: each call asks for the next index, and its
  // failures name the frame themselves.
  virtual base::Result<bool> read(long long index, stereo::DepthMap16& depth) = 0;
  // The same frame as a picture, 8 bits a sample.
  virtual base::Result<bool> read_rgb(long long index, stereo::RgbImage& picture) = 0;
};

// Whether `name` is read as a video (by its extension).
bool is_video_name(const std::string& name);

// How a video is decoded: one frame at a time, each failure told at its
// own frame, or frames ahead on threads of their own (for a look through
// it before the run).
enum class VideoDecoding { kInOrder, kAhead };

// The source `input` names: a frame pattern, a video or a still picture.
base::Result<std::unique_ptr<FrameSource>> open_frame_source(
    const std::string& input, VideoDecoding decoding = VideoDecoding::kInOrder);

// The index after the last frame to make of --frames=FIRST-LAST (LAST -1:
// to the end), or why FIRST is past the frames `input` has.
base::Result<long long> frames_end(const FrameSource& source, const std::string& input, long long first,
                                   long long last);

}  // namespace rds
