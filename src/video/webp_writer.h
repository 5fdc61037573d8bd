// Animated WebP through libwebp's animation encoder, lossless and looping.
#pragma once

#include <memory>

#include "base/result.h"
#include "video/video_module.h"

namespace video {

base::Result<std::unique_ptr<FrameWriter>> open_webp_writer(const WriterSettings& settings);

}  // namespace video
