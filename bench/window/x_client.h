// A small X client for the latency bench and the window tests: where a
// window lies on the screen, what the screen shows there (read back from the
// X server, as a person would see it), and input faked through the XTEST
// extension the same way xdotool makes it, but from this process, so that
// its moment is known to the microsecond.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xclient {

// Pixels of a rectangle of the screen, 0xRRGGBB, row-major.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const Picture&) const = default;
};

class Connection {
 public:
  // `display` as in DISPLAY (":123"). ok() is false when it cannot connect.
  explicit Connection(const std::string& display);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ok() const;
  // Whether input can be faked (the XTEST library and extension are there).
  bool can_fake_input() const;

  // The top-left corner of the window (an id as xdotool prints it) on the
  // screen; false when there is no such window.
  bool window_origin(const std::string& window, int& x, int& y);

  // What the screen shows in the rectangle (screen coordinates).
  Picture grab(int x, int y, int width, int height);

  // Asks the window to close, as a window manager's close button does
  // (WM_DELETE_WINDOW); false when there is no such window.
  bool ask_to_close(const std::string& window);

  // Input at screen coordinates; each call returns once the server has it.
  bool move_to(int x, int y);
  bool button(int button, bool press);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace xclient
