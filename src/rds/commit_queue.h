// The last step of writing a file (flushing it to disk and renaming it
// over its target) taken off the thread that made it, for runs of many
// files: that thread goes on to the next file while the disk catches up.
// A flush to disk waits for the file system's journal, which on a busy
// machine takes longer than making a file; commits side by side share
// one journal write.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace rds {

class CommitQueue {
 public:
  // Up to `threads` commits run at once, on threads started as needed.
  explicit CommitQueue(int threads);
  ~CommitQueue();  // waits for every commit
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // Runs `commit` (which returns an error message, empty when it worked)
  // on a thread of the queue; `key` names it in failures().
  void add(int key, std::function<std::string()> commit);
  // Waits until every commit added so far has run; the failures, in the
  // order of their keys.
  std::vector<std::pair<int, std::string>> finish();

 private:
  void work();

  int threads_;
  std::mutex m_;
  std::condition_variable more_, idle_;
  std::deque<std::pair<int, std::function<std::string()>>> waiting_;
  int running_ = 0, started_ = 0;
  bool closing_ = false;
  std::vector<std::pair<int, std::string>> failures_;
  std::vector<std::jthread> workers_;
};

}  // namespace rds
