// The video module (tessaro-video.so), loaded the first time a run reads
// or writes a video: FFmpeg's libraries and the rest come with it, so
// still runs start without them.
#pragma once

#include "base/result.h"
#include "video/video_module.h"

namespace rds {

// The module, loaded on the first call (thread-safe; kept for the rest of
// the run), or why it cannot be.
base::Result<const video::Module*> video_module();

}  // namespace rds
