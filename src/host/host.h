// The machine under the device: events, presentation, the key buffer, the
// mouse driver, the clock and host files. Two backends implement the event
// side (the SDL2 window and the headless script runner); nothing here
// mentions SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// A backend turns host events into key codes and mouse driver input and
// shows the framebuffer. Exactly one is active; with none (unit tests that
// never install one) polling does nothing and reading a key from an empty
// buffer ends the program like an exhausted script.
class Backend {
 public:
  virtual ~Backend() = default;
  // Deliver pending events. `waiting` is true when the program has drawn
  // nothing since the previous poll: it is spinning on input.
  virtual void poll(bool waiting) = 0;
  // Time has been asked to pass (delay); a virtual clock just advances.
  virtual void sleep_ms(unsigned ms) = 0;
  // The device opened or closed its graphics mode: show or remove the
  // display (the window appears only once graphics mode is on). False
  // when no display can be shown: initgraph then fails.
  virtual bool display_opened() { return true; }
  virtual void display_closed() {}
};

void install_backend(Backend* backend);  // nullptr uninstalls
Backend* backend();

// The script runner when TESSARO_SCRIPT is set, otherwise the window
// backend that `make_window_backend` builds. Also reads TESSARO_MOUSE.
using BackendFactory = Backend* (*)();
void select_backend_from_environment(BackendFactory make_window_backend);

// Called by initgraph and closegraph. graphics_opened returns false when
// the display cannot be shown (no window could be made): initgraph fails.
bool graphics_opened();
void graphics_closed();

// Called by every read of a mouse global (except the second coordinate of
// an x/y sample, see screen/mouse.cpp) and by kbhit/getch.
void poll();

// ---- key buffer: DOS codes (ASCII, 0 + scan code for extended keys)
inline constexpr std::size_t kKeyBufferKeys = 64;
void push_key(int ascii);          // one ordinary key
void push_extended_key(int scan);  // 0 then the scan code
bool key_waiting();
int pop_key();  // precondition: key_waiting()
void clear_keys();

// ---- clock
void delay_ms(unsigned ms);
std::uint64_t virtual_ms();  // time that delay has let pass so far

// ---- ending the program from outside (window closed, SIGINT, SIGTERM,
// exhausted script). The program registers what a normal shut-down does.
using ShutdownFn = void (*)();
void set_shutdown(ShutdownFn normal_end, ShutdownFn abnormal_cleanup);
[[noreturn]] void request_quit();              // normal end, exit status 0
[[noreturn]] void abort_run(const char* why);  // message, cleanup, exit 3

// ---- files: DOS-style names (\DIR\NAME.TGA, upper case, no drive)
// Backslashes become separators; each component is matched without regard
// to letter case against what exists; a component that does not exist is
// kept as written. A name without a leading backslash is relative.
std::string map_dos_path(const char* dos_name);
// The current directory as DOS text: no drive, no leading separator,
// backslashes between components, empty in the root. False on failure.
bool current_dos_directory(std::string& out);

}  // namespace host
