// An output that is also an input would be replaced by the stereogram made
// from it (or read while it is being replaced): such a command line is
// refused before anything is read or written.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace rds {

// A file the run reads, and what it is for, as a message names it:
// "the input", "the --pattern picture".
struct ReadFile {
  std::string path;
  std::string role;
};

// Fails, naming both, when one of `outputs` is one of `inputs`: the same
// file (device and inode, through any link), or the same path once
// resolved, even where the output does not exist yet. "-" (standard
// output) is compared by what standard output is open on.
base::Result<> check_outputs_apart(const std::vector<ReadFile>& inputs,
                                   const std::vector<std::string>& outputs);

}  // namespace rds
