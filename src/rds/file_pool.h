// Many files at once: the stereograms of `-o DIR` made side by side, each
// on its share of the threads, instead of one after another with all of
// them. A single stereogram keeps a chain from its first depth row to its
// last (the depth map's reader), so files side by side fill the cores
// where more threads on one file would wait on that chain.
#pragma once

#include <functional>
#include <vector>

namespace rds {

// How `threads` are shared among `files`: how many run at once, and the
// threads of each of those (the remainder goes to the first ones).
struct FileShare {
  int at_once = 1;
  std::vector<int> threads;  // one entry per file running at once
};
FileShare share_threads(int files, int threads);

// Runs make(i, threads) for i in 0..files-1, at most share.at_once at a
// time, and returns each one's exit status, in order. After a status of
// `stop_status`, no further file is started. Each worker calls `idle`
// (when set) once it finds no file left to start, while others may still
// run theirs.
std::vector<int> run_files(int files, const FileShare& share, const std::function<int(int, int)>& make,
                           int stop_status, const std::function<void()>& idle = {});

}  // namespace rds
