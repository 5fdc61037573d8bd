// Running the real program (or any binary) from a test: a fresh temporary
// directory per test, a script for the headless runner, captured output and
// exit status, and a timeout so that a hanging program fails the test
// instead of hanging the suite.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace support {

// A fresh directory under $TESSARO_TEST_TMP (or the system temp dir), named
// after the running test. Removed on destruction unless the test failed or
// TESSARO_KEEP_TMP is set, so the files of a failure can be looked at.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes a file (binary, exactly the bytes given) and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;  // empty when missing
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Where the temporary directories go ($TESSARO_TEST_TMP or the system's),
// and the running test's "Suite.Name" made fit for a file name.
std::filesystem::path temp_base();
std::string current_test_name();

struct RunOptions {
  std::string binary;  // default: the tessaro program of this build
  std::vector<std::string> args;
  std::filesystem::path cwd;                             // default: the current directory
  std::vector<std::pair<std::string, std::string>> env;  // set (added to ours)
  std::vector<std::string> unset_env;                    // removed from ours
  std::string stdin_text;                                // fed to standard input
  int timeout_s = 60;
  std::function<void(int pid)> started;  // called with its pid before the program begins
};

struct RunResult {
  int exit_status = -1;  // -1 when killed by a signal or the timeout
  int signal = 0;        // the signal that ended it, if any
  bool timed_out = false;
  std::string out, err;
};

RunResult run_program(const RunOptions& options);

// Runs tessaro headless in `dir` with the given script text (written as
// dir/script.txt) and program arguments. `env` is added to the environment;
// DISPLAY is removed so no window can appear.
RunResult run_script(const TempDir& dir, const std::string& script, const std::vector<std::string>& args = {},
                     const std::vector<std::pair<std::string, std::string>>& env = {});

// Runs the tessaro-rds of this build in `dir` with these arguments. The
// timeout is generous: a hang or a read through gigabytes is what fails.
RunResult run_rds(const TempDir& dir, std::vector<std::string> args, int timeout_s = 120);
// The same through /bin/sh, so that a case may limit the program first
// (`before`: "ulimit -f 100") or redirect its output (`args` as the shell
// reads them).
RunResult run_rds_in_shell(const TempDir& dir, const std::string& before, const std::string& args,
                           int timeout_s = 120);

// For failure messages: exit status, signal and both output streams.
std::string describe(const RunResult& result);

}  // namespace support
