// One stereogram of the free generator, from a depth map file to an
// output: the depth map streams in and the rows go out as soon as the
// depth rows they need are in, on one thread or many.
#pragma once

#include "rds/free_run.h"
#include "stereo/free_generator.h"

namespace rds {

// Makes job's stereogram with `params` (their size 0: the depth map's);
// reports a failure on standard error and returns the exit status.
int make_stereogram(const stereo::FreeParams& params, const Job& job, int threads);

}  // namespace rds
