// --reveal of an animation: every frame of a stereogram video or of
// numbered stereogram files decoded into its depth (or an anaglyph), the
// frames written as an animation file or as numbered picture files.
#pragma once

#include "rds/options.h"

namespace rds {

// Whether a --reveal run decodes frames: a video or a frame pattern in,
// or an animation file out (a still in then gives one frame, unless
// --format asks for a picture file under that name).
bool is_reveal_animation(const Options& opt);

// Decodes the frames of opt.input (--frames of them) into opt.output.
// Says on standard error how clearly the frames decoded; a frame that is
// no stereogram comes out far. Fails (exit 2, nothing written) when no
// frame is a stereogram, and on a frame that cannot be read.
int run_reveal_animation(const Options& opt);

}  // namespace rds
