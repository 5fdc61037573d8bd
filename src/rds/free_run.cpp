#include "rds/free_run.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <thread>

#include "base/usable_cores.h"
#include "rds/commit_queue.h"
#include "rds/file_pool.h"
#include "rds/pair_run.h"
#include "rds/picture_input.h"
#include "rds/scene_input.h"
#include "rds/scene_run.h"
#include "rds/stereogram_job.h"
#include "stereo/free_generator.h"

namespace rds {

namespace {

struct PatternChoice {
  stereo::PatternKind kind = stereo::PatternKind::kBlackWhite;
  std::string file;  // kPicture
};

PatternChoice pattern_of(const Options& opt) {
  static const struct {
    const char* name;
    stereo::PatternKind kind;
  } names[] = {{"bw", stereo::PatternKind::kBlackWhite}, {"4", stereo::PatternKind::k4Color},
               {"16", stereo::PatternKind::k16Color},    {"super", stereo::PatternKind::kSuperColor},
               {"grey", stereo::PatternKind::kGrey},     {"gray", stereo::PatternKind::kGrey},
               {"colour", stereo::PatternKind::kColour}, {"color", stereo::PatternKind::kColour}};
  const std::string& p = opt.picture.pattern;
  if (p.empty()) {
    static const stereo::PatternKind by_kind[] = {stereo::PatternKind::kBlackWhite,
                                                  stereo::PatternKind::k4Color, stereo::PatternKind::k16Color,
                                                  stereo::PatternKind::kSuperColor};
    return {by_kind[opt.kindoffset / 16], {}};
  }
  for (const auto& n : names)
    if (p == n.name) return {n.kind, {}};
  return {stereo::PatternKind::kPicture, p};
}

// The parameters shared by every job; the size and the pictures are set per job.
stereo::FreeParams base_params(const Options& opt) {
  const FreeOptions& o = opt.picture;
  stereo::FreeParams p;
  if (o.far_sep > 0) {
    p.far_separation = o.far_sep;
    p.near_separation = o.near_sep;
  } else {
    const stereo::Separations s = stereo::separations_from_geometry(o.dpi, o.eye_sep, o.depth);
    p.far_separation = s.far_px;
    p.near_separation = s.near_px;
  }
  p.linking = o.linking_left ? stereo::Linking::kLeft : stereo::Linking::kSymmetric;
  p.oversample = o.oversample;
  p.levels = o.levels;
  p.cross_eyed = o.cross_eyed;
  p.invert = opt.invert;
  p.guides = o.guides == FreeOptions::Guides::kTop      ? stereo::Guides::kTop
             : o.guides == FreeOptions::Guides::kBottom ? stereo::Guides::kBottom
                                                        : stereo::Guides::kNone;
  p.guide_size = o.guide_size;
  p.fit = o.fit == FreeOptions::Fit::kCover     ? stereo::Fit::kCover
          : o.fit == FreeOptions::Fit::kStretch ? stereo::Fit::kStretch
                                                : stereo::Fit::kContain;
  p.pattern = pattern_of(opt).kind;
  // The classic range means the same here: below 0 no black dots, from
  // 100 on only black ones.
  p.black_percent = std::clamp(opt.black_percent, 0, 100);
  p.seed = opt.seed;
  p.pattern_scale = o.pattern_scale;
  return p;
}

}  // namespace

int report_failure(int status, const std::string& message) {
  std::fprintf(stderr, "tessaro-rds: %s\n", message.c_str());
  return status;
}

std::string pattern_file(const Options& opt) {
  return pattern_of(opt).file;
}

int thread_count(const Options& opt) {
  if (opt.jobs > 0) return opt.jobs;
  return base::usable_cores();
}

bool can_cut(const Options& opt, const std::vector<Job>& jobs) {
  if (!opt.free || jobs.size() != 1 || thread_count(opt) != 1 || opt.scene.stereo != StereoPair::kNone)
    return false;
  const Job& job = jobs.front();
  return !is_scene(job.input) && job.depth_map.empty() && job.output != "-";
}

bool grey_rows(const stereo::FreeParams& p) {
  return p.texture == nullptr &&
         (p.pattern == stereo::PatternKind::kBlackWhite || p.pattern == stereo::PatternKind::kGrey);
}

int free_params(const Options& opt, stereo::FreeParams& params, FreePictures& pictures) {
  params = base_params(opt);
  // Pattern and texture pictures are part of the command line: a file
  // that cannot be read is a bad command line, found before any output.
  const PatternChoice choice = pattern_of(opt);
  if (choice.kind == stereo::PatternKind::kPicture) {
    if (const auto read = read_rgb_image(choice.file, pictures.pattern); !read)
      return report_failure(kStatusUsage, "--pattern=" + choice.file + ": " + read.error().message());
    params.pattern_image = &pictures.pattern;
  }
  if (!opt.picture.texture.empty()) {
    if (const auto read = read_rgb_image(opt.picture.texture, pictures.texture); !read)
      return report_failure(kStatusUsage, "--texture=" + opt.picture.texture + ": " + read.error().message());
    params.texture = &pictures.texture;
  }
  params.width = opt.picture.width;  // 0: the depth map's own size
  params.height = opt.picture.height;
  // With the size given, what does not fit is the command line's fault,
  // whatever the inputs.
  if (params.width > 0) {
    if (const auto checked = stereo::check_params(params); !checked)
      return report_failure(kStatusUsage, "--size=" + std::to_string(params.width) + "x" +
                                              std::to_string(params.height) + ": " +
                                              checked.error().message());
  }
  return 0;
}

namespace {

// The process's exit tears down the memory left on one thread, after the
// last file (several milliseconds for 20 files of 1080p): a worker with
// nothing left to make hands its buffers back to the system while the
// others finish theirs.
void hand_back_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// Depth maps of many files made side by side, each on its share of the
// threads. Every file copies the pattern and texture pictures, so big ones
// let fewer files run at once.
int run_side_by_side(const stereo::FreeParams& params, const FreePictures& pictures,
                     const std::vector<Job>& jobs, int threads) {
  constexpr std::size_t kPictureBudget = std::size_t{1} << 30;
  const std::size_t copied = pictures.pattern.rgb.size() + pictures.texture.rgb.size();
  int files = static_cast<int>(jobs.size());
  if (copied > 0)
    files = std::min<int>(files, static_cast<int>(std::max<std::size_t>(1, kPictureBudget / copied)));
  // Buffers of megabytes come and go with every file: mapped and unmapped
  // each time, each would take the process's one memory-map lock, which
  // every other file's page faults wait for. From the heap, a worker's
  // next file takes them again.
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  const FileShare share = share_threads(files, threads);
  // A file's flush to disk waits on the disk, not on a core: its worker
  // goes on with the next file meanwhile.
  CommitQueue commits(share.at_once);
  std::vector<int> statuses = run_files(
      static_cast<int>(jobs.size()), share,
      [&](int i, int threads_of_file) {
        Job job = jobs[i];
        job.commits = &commits;
        job.index = i;
        try {
          return make_stereogram(params, job, threads_of_file);
        } catch (const std::bad_alloc&) {
          return report_failure(kStatusInput, jobs[i].input + ": not enough memory for this picture");
        }
      },
      kStatusUsage, hand_back_memory);
  for (const auto& [i, error] : commits.finish())
    if (statuses[i] == 0) statuses[i] = report_failure(kStatusOutput, error);
  for (const int s : statuses)
    if (s != 0) return s;
  return 0;
}

}  // namespace

int run_free(const Options& opt, const std::vector<Job>& jobs) {
  stereo::FreeParams params;
  FreePictures pictures;
  if (const int s = free_params(opt, params, pictures); s != 0) return s;
  const int threads = thread_count(opt);
  const bool plain = opt.scene.stereo == StereoPair::kNone &&
                     std::none_of(jobs.begin(), jobs.end(), [](const Job& j) { return is_scene(j.input); });
  if (plain && jobs.size() > 1) return run_side_by_side(params, pictures, jobs, threads);
  int status = 0;
  for (const Job& job : jobs) {
    int s;
    try {
      s = opt.scene.stereo != StereoPair::kNone ? make_stereo_pair(opt, params, job, threads)
          : is_scene(job.input)                 ? make_scene_stereograms(opt, params, job, threads)
                                                : make_stereogram(params, job, threads);
    } catch (const std::bad_alloc&) {
      s = report_failure(kStatusInput, job.input + ": not enough memory for this picture");
    }
    if (s != 0 && status == 0) status = s;
    if (s == kStatusUsage) break;
  }
  return status;
}

}  // namespace rds
