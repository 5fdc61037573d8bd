#include "screen/mouse.h"

#include <algorithm>
#include <cstdio>

#include "host/host.h"
#include "host/mouse_driver.h"
#include "screen/graphics.h"

namespace {

// The coordinate whose read began the current x/y sample. A read of one
// coordinate right after a read of the other belongs to the same sample and
// delivers nothing new: the program reads x and y one after the other, and
// an event between the two would pair a new y with an old x (a press just
// off the drawing area could then start a tool in it). Any other read (the
// buttons, a key) ends the sample.
PolledWord::Kind g_open_sample = PolledWord::Kind::kButtons;

// The press a tool starts from (see replay_press): where the latest press
// was and at which poll the handler heard of it.
constexpr unsigned long kRecentPolls = 8;
unsigned long g_polls = 0;
bool g_pressed = false;
int g_press_x = 0, g_press_y = 0;
unsigned long g_press_poll = 0;

// While the press position is replayed, moves go to `g_later_*` instead of
// the globals; kShown: the sample with the press position has been read,
// and the next read brings the globals up to date.
enum class Replay { kOff, kHolding, kShown };
Replay g_replay = Replay::kOff;
int g_later_x = 0, g_later_y = 0;

void end_replay() {
  g_replay = Replay::kOff;
  M_xpos.store(g_later_x);
  M_ypos.store(g_later_y);
}

void poll_host() {
  ++g_polls;
  host::poll();
}

}  // namespace

void poll_input() {
  g_open_sample = PolledWord::Kind::kButtons;
  if (g_replay == Replay::kShown) end_replay();
  poll_host();
}

PolledWord::operator std::int16_t() const {
  const bool coordinate = kind_ != Kind::kButtons;
  if (coordinate && g_open_sample != Kind::kButtons && g_open_sample != kind_) {
    g_open_sample = Kind::kButtons;
    return value_;
  }
  g_open_sample = kind_;
  if (g_replay == Replay::kShown) end_replay();
  poll_host();
  if (coordinate && g_replay == Replay::kHolding) g_replay = Replay::kShown;
  return value_;
}

void replay_press(int x1, int y1, int x2, int y2) {
  const int buttons = M_buttonstatus.peek() & 3;
  if (!g_pressed || buttons == 0 || g_polls - g_press_poll > kRecentPolls || g_replay != Replay::kOff) return;
  g_later_x = M_xpos.peek();
  g_later_y = M_ypos.peek();
  M_xpos.store(std::clamp(g_press_x, std::min(x1, x2), std::max(x1, x2)));
  M_ypos.store(std::clamp(g_press_y, std::min(y1, y2), std::max(y1, y2)));
  g_open_sample = PolledWord::Kind::kButtons;
  g_replay = Replay::kHolding;
}

PolledWord M_xpos(PolledWord::Kind::kX), M_ypos(PolledWord::Kind::kY),
    M_buttonstatus(PolledWord::Kind::kButtons);

void mousehandler(std::uint16_t ax, std::uint16_t bx, std::uint16_t cx, std::uint16_t dx) {
  const bool buttons_changed = (ax & ~host::kEventMove) != 0;
  if (ax & (host::kEventLeftDown | host::kEventRightDown)) {
    g_pressed = true;
    g_press_x = cx;
    g_press_y = dx;
    g_press_poll = g_polls;
  }
  M_buttonstatus.store(bx);
  if (g_replay != Replay::kOff) {
    g_later_x = cx;
    g_later_y = dx;
    // Only the press's own sample is replayed: after a release (or another
    // press) the program sees where the pointer is.
    if (!buttons_changed) return;
    g_replay = Replay::kOff;
  }
  M_xpos.store(cx);
  M_ypos.store(dx);
}

int SetupMouse(int mask) {
  if (Mreset() == 0) {
    std::printf("Cannot initialize mouse.\n");
    std::fflush(stdout);
    return 1;
  }
  Minsthandler(mask, mousehandler);
  Mshow();
  Mpos();
  return 0;
}

int Mreset() {
  host::MouseRegs r;
  r.ax = 0;
  host::int33(r);
  return r.ax == 0 ? 0 : r.bx;
}

void Minsthandler(int mask, MouseHandler handler) {
  host::MouseRegs r;
  r.ax = 0x14;
  r.cx = static_cast<std::uint16_t>(mask);
  r.handler = handler;
  host::int33(r);
}

void Mshow() {
  host::MouseRegs r;
  r.ax = 1;
  host::int33(r);
}

void Mhide() {
  host::MouseRegs r;
  r.ax = 2;
  host::int33(r);
}

void Mpos() {
  host::MouseRegs r;
  r.ax = 3;
  host::int33(r);
  M_buttonstatus.store(r.bx);
  M_xpos.store(r.cx);
  M_ypos.store(r.dx);
}

void setmouselimit(int x1, int y1, int x2, int y2) {
  host::MouseRegs r;
  r.ax = 7;
  r.cx = static_cast<std::uint16_t>(std::min(x1, x2));
  r.dx = static_cast<std::uint16_t>(std::max(x1, x2));
  host::int33(r);
  r = {};
  r.ax = 8;
  r.cx = static_cast<std::uint16_t>(std::min(y1, y2));
  r.dx = static_cast<std::uint16_t>(std::max(y1, y2));
  host::int33(r);
}

void resetmouselimit() {
  setmouselimit(0, 0, getmaxx(), getmaxy());
}

void graphicMouseCursor(signed char hotx, signed char hoty, const std::uint16_t* shape) {
  host::MouseRegs r;
  r.ax = 9;
  // A hot spot left of or above the shape goes in as two's complement.
  r.bx = static_cast<std::uint16_t>(hotx);  // NOLINT(bugprone-signed-char-misuse)
  r.cx = static_cast<std::uint16_t>(hoty);  // NOLINT(bugprone-signed-char-misuse)
  r.es_dx = shape;
  host::int33(r);
}

const std::uint16_t arrow_shape[32] = {0x9FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF, 0x807F, 0x803F,  //
                                       0x801F, 0x800F, 0x80FF, 0x887F, 0x987F, 0xFC3F, 0xFC3F, 0xFE3F,  //
                                       0x0000, 0x2000, 0x3000, 0x3800, 0x3C00, 0x3E00, 0x3F00, 0x3F80,  //
                                       0x3FC0, 0x3F00, 0x3600, 0x2300, 0x0300, 0x0180, 0x0180, 0x0000};

const std::uint16_t crosshair_shape[32] = {0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0x8080,  //
                                           0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFF7F, 0xFFFF,  //
                                           0x0000, 0x0080, 0x0000, 0x0080, 0x0000, 0x0080, 0x0000, 0x2A2A,  //
                                           0x0000, 0x0080, 0x0000, 0x0080, 0x0000, 0x0080, 0x0000, 0x0000};
