// The free-size stereogram and the decoder as tessaro-rds runs them.
#pragma once

#include <string>
#include <vector>

#include "rds/image_writer.h"
#include "rds/options.h"
#include "rds/row_band.h"
#include "stereo/free_generator.h"

namespace rds {

class CommitQueue;

inline constexpr int kStatusUsage = 1;
inline constexpr int kStatusInput = 2;
inline constexpr int kStatusOutput = 3;

// The largest M_MMAP_THRESHOLD glibc takes: for runs whose buffers of
// megabytes come and go (frames, many files), kept in the heap for the
// next one rather than mapped and unmapped every time.
inline constexpr int kLargestHeapBlock = 32 << 20;

// Says `message` on standard error, as "tessaro-rds: message", and
// returns `status`.
int report_failure(int status, const std::string& message);

// One stereogram to make: from `input` into `output` ("-" standard output).
struct Job {
  std::string input;
  std::string output;
  ImageWriter::Kind kind = ImageWriter::Kind::kTarga;
  std::string depth_map;  // when not empty, the depth map as used goes here too
  // When set, the output's flush to disk and rename are left to it, under
  // the key `index`.
  CommitQueue* commits = nullptr;
  int index = 0;
  // Only this band's rows, into a part of the file (on one thread).
  RowBand band = {};
};

// The pattern and texture pictures a command line names, which the
// parameters point at.
struct FreePictures {
  stereo::RgbImage pattern, texture;
};

// The free generator's parameters of the command line (their size
// opt.picture's, 0 for the depth map's own), pictures read into
// `pictures`; 0, or the exit status after reporting why not.
int free_params(const Options& opt, stereo::FreeParams& params, FreePictures& pictures);

// Grey patterns without a texture give grey rows: written as one byte a
// pixel, a third of the bytes.
bool grey_rows(const stereo::FreeParams& params);

// Makes every job's stereogram with the free generator, rows spread over
// opt.jobs threads. Reports failures on standard error and returns the
// exit status: 0, or that of the first failure (the other jobs still run,
// except after a bad command line).
int run_free(const Options& opt, const std::vector<Job>& jobs);

// The picture file --pattern names; empty for a kind of dots.
std::string pattern_file(const Options& opt);

// The thread count: opt.jobs, or one per core.
int thread_count(const Options& opt);

// Whether the run is one stereogram of the free generator on one thread,
// into a file: one that bands of rows, made apart, can share out.
bool can_cut(const Options& opt, const std::vector<Job>& jobs);

}  // namespace rds
