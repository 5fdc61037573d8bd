/*
 * Callers put commits in a queue that a growing set of threads empties, oldest first. One mutex
 * guards the queue, the counts and the failures, and finish() sleeps until nothing waits or runs.
 */
#include "rds/commit_queue.h"

#include <algorithm>

namespace rds {

CommitQueue::CommitQueue(int threads) : threads_(std::max(1, threads)) {}

CommitQueue::~CommitQueue() {
  (void)finish();
  {
    const std::lock_guard lock(m_);
    closing_ = true;
  }
  more_.notify_all();
  workers_.clear();  // joined
}

void CommitQueue::add(int key, std::function<std::string()> commit) {
  {
    const std::lock_guard lock(m_);
    waiting_.emplace_back(key, std::move(commit));
    // A new thread only when every one there is busy.
    if (started_ < threads_ && running_ + static_cast<int>(waiting_.size()) > started_) {
      ++started_;
      workers_.emplace_back([this] { work(); });
      // No wake is needed: the new thread looks at the queue before it sleeps.
      return;
    }
  }
  more_.notify_one();
}

void CommitQueue::work() {
  std::unique_lock lock(m_);
  for (;;) {
    more_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // closing
    auto [key, commit] = std::move(waiting_.front());
    waiting_.pop_front();
    ++running_;
    // Run unlocked, so that commits overlap and add() is not held up.
    lock.unlock();
    std::string error = commit();
    lock.lock();
    --running_;
    if (!error.empty()) failures_.emplace_back(key, std::move(error));
    if (running_ == 0 && waiting_.empty()) idle_.notify_all();
  }
}

// The failures are copied, not cleared: a later call returns them again.
std::vector<std::pair<int, std::string>> CommitQueue::finish() {
  std::unique_lock lock(m_);
  idle_.wait(lock, [&] { return running_ == 0 && waiting_.empty(); });
  std::vector<std::pair<int, std::string>> failures = failures_;
  std::sort(failures.begin(), failures.end());
  return failures;
}

}  // namespace rds
