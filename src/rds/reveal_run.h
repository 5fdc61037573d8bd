// --reveal: a stereogram (any program's) decoded back into its depth, or
// into a red/cyan anaglyph of it.
#pragma once

#include "rds/options.h"

namespace rds {

// Decodes opt.input into opt.output; says on standard error how much of
// the picture decoded clearly, and fails (exit 2) when it is no
// stereogram or the separations given do not fit it.
int run_reveal(const Options& opt);

}  // namespace rds
