// Animated stereograms: every frame of a depth video or a numbered
// sequence of depth maps made into a stereogram with the free-size engine,
// frames and their rows on all threads, written as an animation or as
// numbered picture files.
#pragma once

#include "rds/options.h"

namespace rds {

// Whether the command line asks for an animation: a video or a frame
// pattern in, or an animation file (or, with frames in, a pattern) out.
bool is_animation_run(const Options& opt);

// Makes the animation; reports failures on standard error and returns the
// exit status.
int run_animation(const Options& opt);

}  // namespace rds
