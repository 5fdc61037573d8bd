// Stereograms of models (one, or the frames of a turn), rendered into a
// depth map first and then made by the free generator.
#pragma once

#include <string>

#include "rds/free_run.h"
#include "render/depth_render.h"
#include "stereo/free_generator.h"

namespace rds {

// Makes job's stereogram(s) from the model job.input; reports failures
// on standard error and returns the exit status.
int make_scene_stereograms(const Options& opt, const stereo::FreeParams& params, const Job& job, int threads);

// The stereogram of a depth map already in memory into `output`.
int stereogram_of_depth(const stereo::FreeParams& params, const render::DepthImage& depth,
                        const std::string& output, ImageWriter::Kind kind, int threads);

// Writes `depth` as a 16-bit grey PNG; false with `error`.
bool write_depth_png(const std::string& path, const render::DepthImage& depth, std::string& error);

// Frame `n`'s name from a pattern holding one %d (or %0Nd); false when the
// pattern has none, or anything else after a '%' than another '%'.
bool frame_name(const std::string& pattern, int n, std::string& out);

}  // namespace rds
