// Animations as video files through FFmpeg's libraries: H.264 (libx264)
// in .mp4 and .mkv, VP9 (libvpx) in .webm, at a constant quality.
#pragma once

#include <memory>

#include "base/result.h"
#include "video/video_module.h"

namespace video {

// The default constant-quality levels: high enough that a stereogram's
// dots survive and the depth can still be seen.
inline constexpr int kDefaultH264Quality = 12;
inline constexpr int kDefaultVp9Quality = 15;

// An Error with a one-line reason when the encoder cannot be set up.
base::Result<std::unique_ptr<FrameWriter>> open_ffmpeg_writer(const WriterSettings& settings);

}  // namespace video
