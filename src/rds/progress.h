// A progress line on standard error, only when it is a terminal and only
// once the work has taken more than a second.
#pragma once

#include <chrono>
#include <string>

namespace rds {

class Progress {
 public:
  explicit Progress(std::string label);
  ~Progress();  // clears the line if one was shown
  void update(long long done, long long total);
  // For animations: frames done of all (total -1: not known yet), frames
  // per second and the time left.
  void frames(long long done, long long total);

 private:
  std::string label_;
  bool tty_;
  bool show_now();
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace rds
