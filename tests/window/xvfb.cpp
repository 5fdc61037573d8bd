#include "window/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace xvfb {

std::string find_program(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path p = std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (access(p.c_str(), X_OK) == 0) return p.string();
    start = end + 1;
  }
  return {};
}

// Xvfb chooses the display itself (-displayfd) and writes its number only
// once it accepts connections. Choosing a number here and waiting for the
// socket raced with other X servers on the machine: a server that lost the
// lock could be taken for one that had started, and the window then met
// "x11 not available".
bool Server::start(const std::string& xvfb_path, const std::string& size) {
  stop();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const std::string screen = size + "x24";  // made before the fork: the child only execs
  const std::string fd_arg = std::to_string(fds[1]);
  pid_ = fork();
  if (pid_ < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid_ == 0) {
    fcntl(fds[1], F_SETFD, 0);  // the one descriptor the server inherits
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(xvfb_path.c_str(), "Xvfb", "-displayfd", fd_arg.c_str(), "-screen", "0", screen.c_str(),
          "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The number ends with a newline; a server that dies closes the pipe.
  while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) == 1) {
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.empty() || number.find('\n') == std::string::npos) {
    stop();
    return false;
  }
  display_ = ":" + number.substr(0, number.find('\n'));
  return true;
}

void Server::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

}  // namespace xvfb
