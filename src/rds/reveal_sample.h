// The depth scale of an animation's reveal without hints: one separation
// range for every frame, guessed over a sample of the input's frames, so
// that the same depth comes out the same grey throughout. The sample is
// drawn from all the input's frames whatever --frames asks for, so that
// pieces of a long reveal made apart share the scale too.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "rds/frame_source.h"
#include "rds/options.h"
#include "stereo/free_generator.h"

namespace rds {

struct RevealScale {
  // The union of the ranges of the sampled frames that are stereograms;
  // {0, 0} when there is none.
  stereo::Separations range{0, 0};
  // Each sampled stereogram's own range, by frame.
  std::map<long long, stereo::Separations> guessed;
  // Why there is no range (each frame is then decoded over its own).
  std::string why_none;
  bool found() const { return range.far_px > 0; }
};

// The threads that decode one frame of a reveal of frames width x height
// on `threads` in all: one a sixteen bands or so, at most half of them;
// the others take further frames.
int reveal_frame_threads(int width, int height, int threads);

// The frames sampled of `count`: all of them up to 8, else 8 or one in
// 32, whichever is more, spread evenly from the first to the last.
std::vector<long long> sampled_frames(long long count);

// The scale of opt.input's frames, `source` being the run's own: numbered
// files are read through it, a video through a reader of its own that
// decodes ahead. Frames that cannot be read are left out (the run tells).
RevealScale sample_reveal_scale(const Options& opt, FrameSource& source, int threads);

}  // namespace rds
