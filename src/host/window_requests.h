// What the window gives the program besides keys and the mouse: turns of
// the mouse wheel and files dropped on it wait here until the main screen
// takes them, so a tool or a dialog never sees one; and the title the
// program wants the window to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

struct WindowRequest {
  enum class Kind { kWheel, kDrop };
  Kind kind = Kind::kWheel;
  int notches = 0;    // wheel: turned away from the user (up) positive
  bool ctrl = false;  // wheel: with Ctrl held
  std::string path;   // drop: the file, a host path
};

// Requests beyond this many waiting are dropped, as keys are when the key
// buffer is full.
inline constexpr std::size_t kMaxWindowRequests = 16;
void post_window_request(WindowRequest request);
bool take_window_request(WindowRequest& out);  // the oldest first

// "Tessaro" until the program says otherwise. The generation increases on
// every change, for the backend to notice.
void set_window_title(const std::string& title);
const std::string& window_title();
std::uint64_t window_title_generation();

// The end of the title while the picture has changes not saved; a window's
// close button asks before it ends the program then.
inline constexpr const char* kUnsavedMark = " *";
bool window_title_marks_changes();

}  // namespace host
