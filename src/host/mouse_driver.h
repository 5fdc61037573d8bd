// Our mouse driver: position, buttons, limits, pointer shape, visibility
// counter and the installed event handler, as the old interrupt 0x33
// driver kept them. Backends feed it movements and button changes; the
// presenter reads the pointer to composite it over the framebuffer.
#pragma once

#include <array>
#include <cstdint>

namespace host {

// The event handler the driver calls: AX events, BX buttons, CX x, DX y.
using MouseEventHandler = void (*)(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx);

struct MouseRegs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  const void* es_dx = nullptr;          // shape address for service 9
  MouseEventHandler handler = nullptr;  // ES:DX of service 0x14 (in and out)
};

// Event bits passed in AX and matched against the handler's mask.
inline constexpr std::uint16_t kEventMove = 1, kEventLeftDown = 2, kEventLeftUp = 4, kEventRightDown = 8,
                               kEventRightUp = 16;

// The driver services the program calls (0, 1, 2, 3, 7, 8, 9, 0x14).
// Other service numbers do nothing.
void int33(MouseRegs& regs);

// Whether a mouse is present (TESSARO_MOUSE=0 says no). Without one,
// service 0 answers AX = 0 and every other service does nothing.
void set_mouse_present(bool present);

// Backend input: the pointer moved to (x, y) in screen pixels, or the
// button bits (1 left, 2 right) changed. The driver's position is (x, y)
// within the limits; it keeps (x, y) as well, and new limits place the
// pointer at it within them, so lifting a limit lets the position follow
// the real pointer again.
void mouse_move_to(int x, int y);
void mouse_set_buttons(int buttons);

struct PointerView {
  bool visible = false;
  int x = 0, y = 0;  // hot spot position on the screen
  int hot_x = 0, hot_y = 0;
  std::array<std::uint16_t, 32> shape{};  // screen mask rows, then cursor mask rows
};
PointerView pointer();

// Draws the pointer into a copy of the framebuffer (640x480 palette
// indices): s=0,c=0 gives 0; s=0,c=1 gives 15; s=1,c=0 leaves the pixel;
// s=1,c=1 inverts it (15 - index). Nothing happens when it is hidden.
void composite_pointer(const PointerView& view, std::uint8_t* frame);

// Increases whenever what the pointer looks like or where it is changes,
// so the presenter knows when to show a new frame.
std::uint64_t pointer_generation();

void reset_mouse_driver();  // back to the power-on state (tests)

}  // namespace host
