// Animated GIF through giflib: looping, every frame with the exact colours
// of the stereogram when it has at most 256 of them.
#pragma once

#include <memory>

#include "base/result.h"
#include "video/video_module.h"

namespace video {

base::Result<std::unique_ptr<FrameWriter>> open_gif_writer(const WriterSettings& settings);

}  // namespace video
