// A private X server for the window tests, on a display number nobody
// uses, and finding the programs (Xvfb, xdotool) the tests drive.
#pragma once

#include <sys/types.h>

#include <string>

namespace xvfb {

// The full path of an executable found on PATH, or empty.
std::string find_program(const char* name);

class Server {
 public:
  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server() { stop(); }

  // Starts Xvfb on a free display with one screen of `size` ("1280x1024");
  // true once it accepts connections, false when it could not start.
  bool start(const std::string& xvfb_path, const std::string& size = "1280x1024");
  void stop();
  const std::string& display() const { return display_; }

 private:
  std::string display_;
  pid_t pid_ = -1;
};

}  // namespace xvfb
