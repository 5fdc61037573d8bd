#include "rds/progress.h"

#include <unistd.h>

#include <cstdio>

namespace rds {

Progress::Progress(std::string label)
    : label_(std::move(label)), tty_(isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() {
  if (shown_) std::fprintf(stderr, "\r\033[K");
}

void Progress::update(long long done, long long total) {
  if (!tty_ || total <= 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1)) return;
  if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  shown_ = true;
  std::fprintf(stderr, "\r\033[Ktessaro-rds: %s %3lld%%", label_.c_str(), done * 100 / total);
  std::fflush(stderr);
}

}  // namespace rds
