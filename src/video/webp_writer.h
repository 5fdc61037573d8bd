// Animated WebP through libwebp's animation encoder, lossless and looping.
#pragma once

#include <memory>
#include <string>

#include "video/video_module.h"

namespace video {

std::unique_ptr<FrameWriter> open_webp_writer(const WriterSettings& settings, std::string& error);

}  // namespace video
