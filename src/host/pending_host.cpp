// Temporary empty definitions so the program links while this layer is
// being written. Delete each one as its real definition lands.
#include <cstdlib>

#include "host/host.h"
#include "host/mouse_driver.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
namespace host {
void install_backend(Backend*) {}
// Null whatever install_backend was given, because that discards its argument.
Backend* backend() { return nullptr; }
void select_backend_from_environment(BackendFactory) {}
bool graphics_opened() { return true; }
void graphics_closed() {}
void poll() {}
void push_key(int) {}
void push_extended_key(int) {}
bool key_waiting() { return false; }
// Returns 0 at once instead of blocking, in step with key_waiting, which reports no key.
int pop_key() { return 0; }
void clear_keys() {}
void delay_ms(unsigned) {}
std::uint64_t virtual_ms() { return 0; }
void set_shutdown(ShutdownFn, ShutdownFn) {}
// Ends the process directly; set_shutdown keeps nothing, so no shutdown function runs first.
void request_quit() { std::exit(0); }
void abort_run(const char*) { std::exit(3); }
// The path comes back unchanged. It must not be null, since a std::string is built from it.
std::string map_dos_path(const char* d) { return d; }
bool current_dos_directory(std::string& out) {
  out.clear();
  return true;
}
// Registers stay as passed, so service 0 returns with AX still 0, the answer for no mouse.
void int33(MouseRegs&) {}
void set_mouse_present(bool) {}
void mouse_move_to(int, int) {}
void mouse_set_buttons(int) {}
// A default view has visible = false, so nothing is composited.
PointerView pointer() { return {}; }
void reset_mouse_driver() {}
}  // namespace host
PolledWord::operator std::int16_t() const { return value_; }
PolledWord M_xpos, M_ypos, M_buttonstatus;
void mousehandler(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) {}
int SetupMouse(int) { return 1; }
int Mreset() { return 0; }
void Minsthandler(int, MouseHandler) {}
void Mshow() {}
void Mhide() {}
void Mpos() {}
void setmouselimit(int, int, int, int) {}
void resetmouselimit() {}
void graphicMouseCursor(signed char, signed char, const std::uint16_t*) {}
const std::uint16_t arrow_shape[32] = {};
const std::uint16_t crosshair_shape[32] = {};
int kbhit() { return 0; }
// Returns 27, the ASCII escape code, without waiting.
int getch() { return 27; }
void delay(unsigned) {}
