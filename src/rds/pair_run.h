// --stereo: the two views of a picture in depth, side by side, swapped,
// as an anaglyph, or as the frames of a wiggle.
#pragma once

#include "rds/free_run.h"
#include "stereo/free_generator.h"

namespace rds {

// Makes job's pair from the depth of job.input (a depth map, a model or
// float depth) and the picture of --image; `params` gives the
// separations. Reports failures; returns the exit status.
int make_stereo_pair(const Options& opt, const stereo::FreeParams& params, const Job& job, int threads);

}  // namespace rds
