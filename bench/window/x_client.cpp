/*
 * Drives and observes an X display from outside the program under test: it reads screen pixels and
 * fakes pointer input. The constructor opens the display, then loads the input calls, and may stop
 * part way; the other methods check what it obtained and return false or an empty picture if it is
 * not there. Grabs and moves use root window coordinates, so a caller gets a window's origin first
 * and adds it to its own positions. Requests that send input or messages end with XSync, so the
 * server has processed them on return.
 */
#include "x_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace xclient {

namespace {

// The XTEST calls, taken from the shared library xdotool itself uses (its
// development headers need not be installed).
using FakeMotion = int (*)(::Display*, int screen, int x, int y, unsigned long delay);
using FakeButton = int (*)(::Display*, unsigned int button, int is_press, unsigned long delay);
using QueryExtension = int (*)(::Display*, int*, int*, int*, int*);

}  // namespace

// Null members record how far construction got. With a display but no fake calls, grabbing still
// works and faking input does not.
struct Connection::State {
  ::Display* display = nullptr;
  // Must stay open while the two pointers below are in use, since they point into this library.
  void* xtst = nullptr;
  FakeMotion fake_motion = nullptr;
  FakeButton fake_button = nullptr;
};

Connection::Connection(const std::string& display) : s_(std::make_unique<State>()) {
  s_->display = XOpenDisplay(display.c_str());
  if (!s_->display) return;
  s_->xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!s_->xtst) return;
  auto query = reinterpret_cast<QueryExtension>(dlsym(s_->xtst, "XTestQueryExtension"));
  int event = 0, error = 0, major = 0, minor = 0;
  // Having the library does not mean the server supports the extension, so the server is asked
  // before the pointers are set.
  if (!query || !query(s_->display, &event, &error, &major, &minor)) return;
  s_->fake_motion = reinterpret_cast<FakeMotion>(dlsym(s_->xtst, "XTestFakeMotionEvent"));
  s_->fake_button = reinterpret_cast<FakeButton>(dlsym(s_->xtst, "XTestFakeButtonEvent"));
}

Connection::~Connection() {
  // The display goes first: XCloseDisplay can call a hook that libXtst registered, which must
  // still be loaded then.
  if (s_->display) XCloseDisplay(s_->display);
  if (s_->xtst) dlclose(s_->xtst);
}

bool Connection::ok() const {
  return s_->display != nullptr;
}

bool Connection::can_fake_input() const {
  return s_->fake_motion && s_->fake_button;
}

bool Connection::window_origin(const std::string& window, int& x, int& y) {
  if (!ok()) return false;
  char* end = nullptr;
  // Base 0 accepts decimal and 0x forms, so "30" and "0x1e" name the same window. If no digits are
  // read, end stays at the start.
  unsigned long id = std::strtoul(window.c_str(), &end, 0);
  if (end == window.c_str()) return false;
  ::Window child = 0;
  return XTranslateCoordinates(s_->display, id, DefaultRootWindow(s_->display), 0, 0, &x, &y, &child) != 0;
}

// Reads from the root window, so anything covering the target is captured too. The rectangle must
// lie wholly on the screen, or the X server answers with an error.
Picture Connection::grab(int x, int y, int width, int height) {
  Picture p;
  if (!ok()) return p;
  XImage* image = XGetImage(s_->display, DefaultRootWindow(s_->display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return p;
  p.width = width;
  p.height = height;
  // Pixels are stored row by row: with width 100, row 2, column 5 is entry 205. The mask drops
  // bits above the low 24, so they cannot make equal pictures differ.
  p.rgb.resize(static_cast<std::size_t>(width) * height);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      p.rgb[static_cast<std::size_t>(row) * width + col] =
          static_cast<std::uint32_t>(XGetPixel(image, col, row) & 0xFFFFFF);
  XDestroyImage(image);
  return p;
}

bool Connection::move_to(int x, int y) {
  if (!can_fake_input()) return false;
  s_->fake_motion(s_->display, DefaultScreen(s_->display), x, y, 0);
  // Xlib buffers requests; without this the move could wait there while the caller already sleeps
  // or measures.
  XSync(s_->display, False);
  return true;
}

// Sends the window manager's polite close request, which the program may handle as it likes. True
// means the event was sent, not that the window has closed.
bool Connection::ask_to_close(const std::string& window) {
  if (!ok()) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(std::stoul(window));
  e.xclient.message_type = XInternAtom(s_->display, "WM_PROTOCOLS", False);
  // Format 32 selects the data.l slots, which are longs even where a long has 64 bits.
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(s_->display, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(s_->display, e.xclient.window, False, NoEventMask, &e) != 0;
  XSync(s_->display, False);
  return sent;
}

// A press holds the button until a second call with press false, so callers must pair them.
bool Connection::button(int button, bool press) {
  if (!can_fake_input()) return false;
  s_->fake_button(s_->display, static_cast<unsigned>(button), press ? 1 : 0, 0);
  XSync(s_->display, False);
  return true;
}

}  // namespace xclient
