// --reveal: a stereogram (any program's) decoded back into its depth, or
// into a red/cyan anaglyph of it.
#pragma once

#include <cstdint>

#include "rds/options.h"
#include "stereo/reveal.h"

namespace rds {

// The decoder's hints from the command line (separations, or a geometry)
// and its threads.
stereo::RevealParams reveal_params(const Options& opt);

// A row of decoded depth (0 far .. 1 near) as the output's bytes: grey, or
// with --reveal=anaglyph red, green, blue (blue, green, red when `bgr`).
void depth_row_bytes(const Options& opt, const float* depth, int width, bool bgr, std::uint8_t* out);

// Decodes opt.input into opt.output; says on standard error how much of
// the picture decoded clearly, and fails (exit 2) when it is no
// stereogram or the separations given do not fit it.
int run_reveal(const Options& opt);

}  // namespace rds
