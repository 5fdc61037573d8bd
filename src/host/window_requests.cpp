/*
 * Holds a bounded first-in, first-out queue of window requests and the window's title with its
 * change counter.
 */
#include "host/window_requests.h"

#include <deque>
#include <utility>

namespace host {

namespace {

std::deque<WindowRequest>& requests() {
  static std::deque<WindowRequest> q;
  return q;
}

struct Title {
  std::string text = "Tessaro";
  std::uint64_t generation = 0;
};

Title& title() {
  static Title t;
  return t;
}

}  // namespace

void post_window_request(WindowRequest request) {
  // When full, the new request is discarded and those waiting are kept.
  if (requests().size() < kMaxWindowRequests) requests().push_back(std::move(request));
}

bool take_window_request(WindowRequest& out) {
  if (requests().empty()) return false;
  out = std::move(requests().front());
  requests().pop_front();
  return true;
}

void set_window_title(const std::string& text) {
  // Setting the same text again leaves the generation alone.
  if (text == title().text) return;
  title().text = text;
  ++title().generation;
}

const std::string& window_title() {
  return title().text;
}

std::uint64_t window_title_generation() {
  return title().generation;
}

bool window_title_marks_changes() {
  const std::string& t = title().text;
  const std::string mark = kUnsavedMark;
  // The size test comes first so the subtraction cannot wrap: "a.b *" has 5 characters, so
  // comparison starts at 3.
  return t.size() >= mark.size() && t.compare(t.size() - mark.size(), mark.size(), mark) == 0;
}

}  // namespace host
