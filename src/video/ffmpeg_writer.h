// Animations as video files through FFmpeg's libraries: H.264 (libx264)
// in .mp4 and .mkv, VP9 (libvpx) in .webm, at a constant quality.
#pragma once

#include <memory>
#include <string>

#include "video/video_module.h"

namespace video {

// The default constant-quality levels: high enough that a stereogram's
// dots survive and the depth can still be seen.
inline constexpr int kDefaultH264Quality = 12;
inline constexpr int kDefaultVp9Quality = 15;

// Null with a one-line reason when the encoder cannot be set up.
std::unique_ptr<FrameWriter> open_ffmpeg_writer(const WriterSettings& settings, std::string& error);

}  // namespace video
