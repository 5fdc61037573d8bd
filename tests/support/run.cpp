#include "support/run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

extern char** environ;

namespace support {

std::string current_test_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  for (char& c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-';
    if (!ok) c = '_';
  }
  return name;
}

std::filesystem::path temp_base() {
  if (const char* t = std::getenv("TESSARO_TEST_TMP"); t && *t) return t;
  return std::filesystem::temp_directory_path();
}

TempDir::TempDir() {
  std::filesystem::path base = temp_base();
  std::filesystem::create_directories(base);
  std::string templ = (base / (current_test_name() + ".XXXXXX")).string();
  if (!mkdtemp(templ.data())) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + templ);
  }
  path_ = std::filesystem::canonical(templ);
}

TempDir::~TempDir() {
  if (std::getenv("TESSARO_KEEP_TMP") || ::testing::Test::HasFailure()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path p = path_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
  return p;
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream f(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

RunResult run_program(const RunOptions& o) {
  RunResult r;
  std::string binary = o.binary.empty() ? std::string(TESSARO_BIN) : o.binary;

  // go_pipe holds the child back until the parent knows its pid: a test
  // that signals the program from `started` must never see pid 0, which
  // kill() takes as "the whole process group" (the test runner too). The
  // child waits for a byte, not for the end of the pipe: a child forked
  // meanwhile by another thread may hold a copy of the write end.
  // Every pipe closes on exec (dup2 gives the child's 0, 1 and 2 without
  // the flag): a program another thread starts meanwhile would otherwise
  // keep this one's output open, and the read below would wait for that
  // program to end.
  int out_pipe[2], err_pipe[2], in_pipe[2], go_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0 || pipe2(in_pipe, O_CLOEXEC) != 0 ||
      pipe2(go_pipe, O_CLOEXEC) != 0) {
    r.err = "pipe failed";
    return r;
  }

  // Build argv and envp before forking: the child only calls async-safe code.
  std::vector<std::string> argv_s{binary};
  argv_s.insert(argv_s.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_s;
  auto overridden = [&](const std::string& entry) {
    std::string key = entry.substr(0, entry.find('='));
    for (const auto& u : o.unset_env)
      if (u == key) return true;
    for (const auto& [k, v] : o.env)
      if (k == key) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!overridden(*e)) env_s.emplace_back(*e);
  for (const auto& [k, v] : o.env) env_s.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string cwd = o.cwd.string();

  pid_t pid = fork();
  if (pid < 0) {
    for (int fd :
         {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], go_pipe[0], go_pipe[1]})
      close(fd);
    r.err = "fork failed";
    return r;
  }
  if (pid == 0) {
    setpgid(0, 0);  // own process group, so a timeout kills its children too
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], go_pipe[1]})
      close(fd);
    char go = 0;
    while (::read(go_pipe[0], &go, 1) < 0 && errno == EINTR) {
    }
    close(go_pipe[0]);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  setpgid(pid, pid);
  if (o.started) o.started(pid);
  close(go_pipe[0]);
  ssize_t sent = ::write(go_pipe[1], "g", 1);  // the child goes on
  (void)sent;
  close(go_pipe[1]);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  // Feed stdin in one go (tests give short texts), then close it.
  signal(SIGPIPE, SIG_IGN);
  if (!o.stdin_text.empty()) {
    ssize_t ignored = ::write(in_pipe[1], o.stdin_text.data(), o.stdin_text.size());
    (void)ignored;
  }
  close(in_pipe[1]);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.timeout_s);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_fds = 2;
  while (open_fds > 0) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) {
      r.timed_out = true;
      kill(-pid, SIGKILL);
      break;
    }
    int n = ::poll(fds, 2, static_cast<int>(std::min<long long>(left, 1000)));
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);

  // The pipes close when the program ends, but a child that closed them
  // early could still be running: wait with the same deadline.
  int status = 0;
  for (;;) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      r.timed_out = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(2000);
  }
  if (WIFEXITED(status) && !r.timed_out) {
    r.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
  return r;
}

RunResult run_script(const TempDir& dir, const std::string& script, const std::vector<std::string>& args,
                     const std::vector<std::pair<std::string, std::string>>& env) {
  dir.write("script.txt", script);
  RunOptions o;
  o.args = args;
  o.cwd = dir.path();
  o.env = env;
  o.env.emplace_back("TESSARO_SCRIPT", "script.txt");
  o.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  return run_program(o);
}

RunResult run_rds(const TempDir& dir, std::vector<std::string> args, int timeout_s) {
  RunOptions o;
  o.binary = TESSARO_RDS_BIN;
  o.args = std::move(args);
  o.cwd = dir.path();
  o.timeout_s = timeout_s;
  return run_program(o);
}

RunResult run_rds_in_shell(const TempDir& dir, const std::string& before, const std::string& args,
                           int timeout_s) {
  RunOptions o;
  o.binary = "/bin/sh";
  o.args = {"-c",
            (before.empty() ? "" : before + "; ") + "exec '" + std::string(TESSARO_RDS_BIN) + "' " + args};
  o.cwd = dir.path();
  o.timeout_s = timeout_s;
  return run_program(o);
}

std::string describe(const RunResult& r) {
  std::ostringstream s;
  s << "exit status " << r.exit_status;
  if (r.signal) s << ", signal " << r.signal << " (" << strsignal(r.signal) << ")";
  if (r.timed_out) s << ", TIMED OUT";
  s << "\n--- stdout ---\n" << r.out << "\n--- stderr ---\n" << r.err;
  return s.str();
}

}  // namespace support
