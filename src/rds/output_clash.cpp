/*
 * Compares each output name with the inputs of a run, by file identity where both files exist and
 * by resolved path otherwise. check_outputs_apart works out an Identity for each input once and
 * then one per output, and the first match ends the search and becomes the error.
 */
#include "rds/output_clash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace rds {

namespace {

struct Identity {
  std::optional<std::pair<dev_t, ino_t>> inode;  // when the file exists
  std::filesystem::path resolved;                // links and dots resolved as far as the path exists
};

// "-" is standard input for an input, standard output for an output (`fd`).
Identity identity_of(const std::string& path, int fd) {
  Identity id;
  struct stat st;
  const bool is_stdout = path == "-";
  // Only a regular file gets an inode. Standard input and output on the same terminal therefore do
  // not clash, since "-" has no resolved path either.
  if ((is_stdout ? fstat(fd, &st) : stat(path.c_str(), &st)) == 0 && S_ISREG(st.st_mode))
    id.inode = std::make_pair(st.st_dev, st.st_ino);
  if (!is_stdout) {
    std::error_code ec;
    id.resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (ec) id.resolved.clear();
  }
  return id;
}

bool same(const Identity& a, const Identity& b) {
  // Two inodes settle the question, so hard links match although their paths differ. Paths decide
  // only when a side has no inode, and an empty one matches nothing.
  if (a.inode && b.inode) return *a.inode == *b.inode;
  return !a.resolved.empty() && a.resolved == b.resolved;
}

}  // namespace

base::Result<> check_outputs_apart(const std::vector<ReadFile>& inputs,
                                   const std::vector<std::string>& outputs) {
  std::vector<Identity> read;
  read.reserve(inputs.size());
  for (const ReadFile& in : inputs) read.push_back(identity_of(in.path, STDIN_FILENO));
  for (const std::string& out : outputs) {
    const Identity written = identity_of(out, STDOUT_FILENO);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      if (!same(read[i], written)) continue;
      const std::string where = out == "-" ? "standard output" : "the output " + out;
      return base::Error(where + " is " + inputs[i].role + " " + inputs[i].path +
                         "; choose another output name (nothing was written)");
    }
  }
  return {};
}

}  // namespace rds
