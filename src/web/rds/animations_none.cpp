// The maker's tessaro-rds makes no animations (they need threads and the
// video libraries): a run that would make one says so, as the command
// would take it (a video or numbered frames in, or an animation out).
#include <algorithm>
#include <cctype>
#include <string>

#include "rds/animation.h"
#include "rds/frame_pattern.h"
#include "rds/frame_source.h"
#include "rds/free_run.h"

namespace rds {

namespace {

bool animation_output(const std::string& output) {
  const auto dot = output.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = output.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return !is_frame_pattern(output) &&
         (ext == "mp4" || ext == "webm" || ext == "mkv" || ext == "gif" || ext == "webp");
}

}  // namespace

bool is_animation_run(const Options& opt) {
  return is_frame_pattern(opt.input) || is_video_name(opt.input) || animation_output(opt.output);
}

int run_animation(const Options&) {
  return report_failure(kStatusUsage,
                        "animations are not made by the page's maker: use the tessaro-rds command");
}

}  // namespace rds
