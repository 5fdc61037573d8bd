// Stereograms of models and depth passes (one, or the frames of a turn),
// rendered into a depth map first and then made by the free generator.
#pragma once

#include <string>

#include "rds/free_run.h"
#include "render/depth_render.h"
#include "stereo/free_generator.h"
#include "video/video_module.h"

namespace rds {

// Makes job's stereogram(s) from the scene job.input; a turn (or an
// animation OUTPUT) goes frame by frame to a frame sink. Reports failures
// on standard error and returns the exit status.
int make_scene_stereograms(const Options& opt, const stereo::FreeParams& params, const Job& job, int threads);

// Writes `depth` as a 16-bit grey PNG; false with `error`.
base::Result<> write_depth_png(const std::string& path, const render::DepthImage& depth);

// The frame rate of frames made here: --fps, or 25.
video::Rate scene_rate(const Options& opt);

}  // namespace rds
