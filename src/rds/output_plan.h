// Where the stereograms of a run go: the format each output name asks
// for, one output per input in an output directory, and that directory
// made when it is missing.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "rds/free_run.h"
#include "rds/image_writer.h"
#include "rds/options.h"

namespace rds {

// The format `name` is written in: --format when given; otherwise by its
// extension, .png PNG and .tga (or another Targa extension) Targa, and
// `unnamed` for a name without one, for "-" and for the names of
// animations and numbered frames. Another extension is an error (the file
// would not be what its name says).
base::Result<ImageWriter::Kind> picture_output_kind(const std::string& name, Format format,
                                                    ImageWriter::Kind unnamed);

// The stereograms to make: one, or one per input in opt.out_dir.
base::Result<std::vector<Job>> plan_jobs(const Options& opt);

// Makes the output directory and any missing parents, as mkdir -p does.
// An existing directory (or a link to one) is taken as it is.
base::Result<> make_output_directory(const std::string& dir);

}  // namespace rds
