/*
 * Keeps the state of one emulated mouse in a single shared object. The program reaches it through
 * int33, a backend feeds it through mouse_move_to and mouse_set_buttons, and the presenter takes a
 * snapshot from pointer and hands it to composite_pointer. Moves and new limits go through place,
 * which clamps, bumps the generation and calls the program's handler directly on the caller's
 * stack. Nothing here locks, so the calls belong on one thread.
 */
#include "host/mouse_driver.h"

#include <algorithm>

#include "geometry/geometry.h"
#include "host/frame.h"

namespace host {

namespace {

// The driver's own arrow, shown until the program sets a shape.
constexpr std::array<std::uint16_t, 32> kDefaultArrow = {
    0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x001F, 0x01FF,
    0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F, 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
    0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

struct Driver {
  bool present = true;
  int x = geometry::kScreenWidth / 2, y = geometry::kScreenHeight / 2;
  // Where the backend last put the pointer, before the limits: a window's
  // pointer is absolute, so when the limits widen the position follows it
  // again instead of staying at the old edge.
  int real_x = geometry::kScreenWidth / 2, real_y = geometry::kScreenHeight / 2;
  int buttons = 0;
  int min_x = 0, max_x = geometry::kScreenWidth - 1;
  int min_y = 0, max_y = geometry::kScreenHeight - 1;
  int counter = -1;  // 0 = visible; below 0 hidden
  int hot_x = 0, hot_y = 0;
  std::array<std::uint16_t, 32> shape = kDefaultArrow;
  MouseEventHandler handler = nullptr;
  std::uint16_t mask = 0;
  std::uint64_t generation = 0;
};

Driver& driver() {
  static Driver d;
  return d;
}

// State is updated before this call, so the handler sees the new position and buttons. A mask of 0
// silences an installed handler.
void notify(std::uint16_t events) {
  Driver& d = driver();
  if (d.handler && (events & d.mask)) {
    d.handler(events, static_cast<std::uint16_t>(d.buttons), static_cast<std::uint16_t>(d.x),
              static_cast<std::uint16_t>(d.y));
  }
}

// Moves the pointer into the limits; tells the handler when it moved.
void place(int x, int y) {
  Driver& d = driver();
  x = std::clamp(x, d.min_x, d.max_x);
  y = std::clamp(y, d.min_y, d.max_y);
  // A move that ends on the same clamped pixel raises no event and no new generation.
  if (x == d.x && y == d.y) return;
  d.x = x;
  d.y = y;
  ++d.generation;
  notify(kEventMove);
}

// Limits as a pair of 16-bit register values; given the wrong way round the
// driver takes them the right way round, and the screen bounds the range.
void set_range(std::uint16_t a, std::uint16_t b, int size, int& lo, int& hi) {
  // The registers are read as signed: 0xFFF6 is -10. With 700 and -10 on a width of 640 the range
  // becomes 0..639. Sorting first keeps lo <= hi, which std::clamp in place requires.
  int u = static_cast<std::int16_t>(a), v = static_cast<std::int16_t>(b);
  lo = std::clamp(std::min(u, v), 0, size - 1);
  hi = std::clamp(std::max(u, v), 0, size - 1);
}

}  // namespace

void int33(MouseRegs& r) {
  Driver& d = driver();
  if (r.ax == 0) {
    if (!d.present) {
      r.ax = 0;
      return;
    }
    // Reset: centred, hidden, whole screen, default arrow, no handler.
    bool present = d.present;
    // Assigning a fresh Driver would zero the generation, and a presenter comparing it with the
    // last value shown could miss the change.
    std::uint64_t generation = d.generation + 1;
    d = Driver{};
    d.present = present;
    d.generation = generation;
    r.ax = 0xFFFF;
    r.bx = 2;
    return;
  }
  if (!d.present) return;
  switch (r.ax) {
    case 1:
      // Show never raises the counter above 0, so surplus shows are not saved up. Two hides from 0
      // give -2 and need two shows; the generation moves only when visibility flips.
      if (d.counter < 0 && ++d.counter == 0) ++d.generation;
      break;
    case 2:
      if (d.counter-- == 0) ++d.generation;
      break;
    case 3:
      r.bx = static_cast<std::uint16_t>(d.buttons);
      r.cx = static_cast<std::uint16_t>(d.x);
      r.dx = static_cast<std::uint16_t>(d.y);
      break;
    case 7:
      set_range(r.cx, r.dx, geometry::kScreenWidth, d.min_x, d.max_x);
      // Starts from the real position, not the clamped one: with the pointer at 300 and a limit of
      // 100, x is 100, and widening to 639 brings it back to 300.
      place(d.real_x, d.real_y);
      break;
    case 8:
      set_range(r.cx, r.dx, geometry::kScreenHeight, d.min_y, d.max_y);
      place(d.real_x, d.real_y);
      break;
    case 9:
      d.hot_x = static_cast<std::int16_t>(r.bx);
      d.hot_y = static_cast<std::int16_t>(r.cx);
      // The address must hold 32 words, 64 bytes. A null one keeps the old shape while the hot
      // spot still changes.
      if (r.es_dx) std::copy_n(static_cast<const std::uint16_t*>(r.es_dx), 32, d.shape.begin());
      ++d.generation;
      break;
    case 0x14: {
      // An exchange: the caller gets the former handler and mask back and can restore them with a
      // second call.
      MouseEventHandler previous = d.handler;
      std::uint16_t previous_mask = d.mask;
      d.handler = r.handler;
      d.mask = r.cx;
      r.handler = previous;
      r.cx = previous_mask;
      break;
    }
    default:
      break;
  }
}

void set_mouse_present(bool present) {
  driver().present = present;
}

void mouse_move_to(int x, int y) {
  Driver& d = driver();
  if (!d.present) return;
  d.real_x = std::clamp(x, 0, geometry::kScreenWidth - 1);
  d.real_y = std::clamp(y, 0, geometry::kScreenHeight - 1);
  place(d.real_x, d.real_y);
}

void mouse_set_buttons(int buttons) {
  Driver& d = driver();
  if (!d.present) return;
  buttons &= 3;
  int changed = buttons ^ d.buttons;
  if (!changed) return;
  d.buttons = buttons;
  // Both buttons may change in one call: going from 1 to 2 gives changed = 3 and a single
  // notification with left up and right down, 4 | 8 = 12.
  std::uint16_t events = 0;
  if (changed & 1) events |= (buttons & 1) ? kEventLeftDown : kEventLeftUp;
  if (changed & 2) events |= (buttons & 2) ? kEventRightDown : kEventRightUp;
  notify(events);
}

PointerView pointer() {
  const Driver& d = driver();
  PointerView v;
  v.visible = d.present && d.counter == 0;
  v.x = d.x;
  v.y = d.y;
  v.hot_x = d.hot_x;
  v.hot_y = d.hot_y;
  v.shape = d.shape;
  return v;
}

void composite_pointer(const PointerView& v, std::uint8_t* frame) {
  if (!v.visible) return;
  for (int row = 0; row < 16; ++row) {
    int sy = v.y - v.hot_y + row;
    if (sy < 0 || sy >= geometry::kScreenHeight) continue;
    for (int col = 0; col < 16; ++col) {
      int sx = v.x - v.hot_x + col;
      if (sx < 0 || sx >= geometry::kScreenWidth) continue;
      // The top bit is the leftmost pixel: column 0 tests 0x8000, column 15 tests 0x0001.
      std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> col);
      bool s = v.shape[row] & bit;
      bool c = v.shape[16 + row] & bit;
      std::uint8_t& p = frame[sy * geometry::kScreenWidth + sx];
      if (!s)
        p = c ? 15 : 0;
      else if (c)
        p = static_cast<std::uint8_t>(15 - (p & 15));
    }
  }
}

std::uint64_t pointer_generation() {
  return driver().generation;
}

void reset_mouse_driver() {
  // Unlike service 0, this also makes the mouse present again; the generation still moves forward.
  std::uint64_t generation = driver().generation + 1;
  driver() = Driver{};
  driver().generation = generation;
}

}  // namespace host
