// Our mouse driver: position, buttons, limits, pointer shape, visibility
// counter and the installed event handler, as the old interrupt 0x33
// driver kept them. Backends feed it movements and button changes; the
// presenter reads the pointer to composite it over the framebuffer.
#pragma once

#include <array>
#include <cstdint>

namespace host {

struct MouseRegs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  const void* es_dx = nullptr;  // shape or handler address for services 9, 0x14
};

// The driver services the program calls (0, 1, 2, 3, 7, 8, 9, 0x14).
void int33(MouseRegs& regs);

// Whether a mouse is present (TESSARO_MOUSE=0 says no).
void set_mouse_present(bool present);

// Backend input: the pointer moved to (x, y) in screen pixels (clamped to
// the limits), or the button bits (1 left, 2 right) changed.
void mouse_move_to(int x, int y);
void mouse_set_buttons(int buttons);

struct PointerView {
  bool visible;
  int x, y;                // hot spot position on the screen
  int hot_x, hot_y;
  std::array<std::uint16_t, 32> shape;  // screen mask rows, then cursor mask rows
};
PointerView pointer();

void reset_mouse_driver();  // back to the power-on state (tests)

}  // namespace host
