/*
 * Keeps one status line on standard error and redraws it in place. update() and frames() both ask
 * show_now() whether to print, which holds back the first line for a second and spaces later ones
 * at least 100 milliseconds apart.
 */
#include "rds/progress.h"

#include <unistd.h>

#include <cstdio>

namespace rds {

Progress::Progress(std::string label)
    : label_(std::move(label)), tty_(isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}

Progress::~Progress() {
  if (shown_) std::fprintf(stderr, "\r\033[K");
}

bool Progress::show_now() {
  const auto now = std::chrono::steady_clock::now();
  if (now - start_ < std::chrono::seconds(1)) return false;
  if (shown_ && now - last_ < std::chrono::milliseconds(100)) return false;
  last_ = now;
  shown_ = true;
  return true;
}

void Progress::frames(long long done, long long total) {
  // show_now() is asked last because a true answer already records the line as shown.
  if (!tty_ || !show_now()) return;
  // At least one second, as show_now() has just set last_, so the division below is sound.
  const double seconds = std::chrono::duration<double>(last_ - start_).count();
  const double fps = static_cast<double>(done) / seconds;
  if (total < 0) {
    std::fprintf(stderr, "\r\033[Ktessaro-rds: %s: %lld frames, %.1f fps", label_.c_str(), done, fps);
  } else {
    // With 90 of 300 frames done in 3 seconds, fps is 30 and the 210 left take 7 seconds, shown as
    // 0:07.
    const long long left =
        fps > 0 ? static_cast<long long>(static_cast<double>(total - done) / fps + 0.5) : 0;
    std::fprintf(stderr, "\r\033[Ktessaro-rds: %s: %lld of %lld frames, %.1f fps, %lld:%02lld left",
                 label_.c_str(), done, total, fps, left / 60, left % 60);
  }
  std::fflush(stderr);
}

void Progress::update(long long done, long long total) {
  if (!tty_ || total <= 0 || !show_now()) return;
  std::fprintf(stderr, "\r\033[Ktessaro-rds: %s %3lld%%", label_.c_str(), done * 100 / total);
  std::fflush(stderr);
}

}  // namespace rds
