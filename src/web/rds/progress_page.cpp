// The maker's progress: rows made of all and frames made, handed to the
// page (the worker's onProgress) instead of a line on a terminal, at most
// every 50 ms and once at the end.
#include <emscripten.h>

#include "rds/progress.h"

namespace {

EM_JS(void, tessaro_rds_progress, (double done, double total), {
  if (Module['onProgress']) Module['onProgress'](done, total);
});

}  // namespace

namespace rds {

Progress::Progress(std::string label)
    : label_(std::move(label)),
      tty_(true),  // the page always shows it
      start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() = default;

bool Progress::show_now() {
  const auto now = std::chrono::steady_clock::now();
  if (shown_ && now - last_ < std::chrono::milliseconds(50)) return false;
  last_ = now;
  shown_ = true;
  return true;
}

void Progress::frames(long long done, long long total) {
  if (!tty_) return;
  if (show_now() || done == total)
    tessaro_rds_progress(static_cast<double>(done), static_cast<double>(total));
}

void Progress::update(long long done, long long total) {
  if (tty_ && total > 0 && (show_now() || done == total))
    tessaro_rds_progress(static_cast<double>(done), static_cast<double>(total));
}

}  // namespace rds
