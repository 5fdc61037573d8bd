// The window backend's input rule with events put into SDL's queue at a
// known read of the program (SDL's dummy video driver, no X server): a
// button change that happened away from where the program sees the pointer
// reaches it only after the pointer has been at the change's own position
// for some reads, so a loop that reads the pointer and then the buttons
// never pairs a press with the position before it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "host/host.h"
#include "host/mouse_driver.h"
#include "host/sdl_backend.h"

namespace {

struct Heard {
  std::uint16_t events;
  int x, y;
  long read;
};
std::vector<Heard> g_heard;
long g_reads = 0;

void hear(std::uint16_t ax, std::uint16_t, std::uint16_t cx, std::uint16_t dx) {
  g_heard.push_back({ax, cx, dx, g_reads});
}

void push_motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void push_button(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// Reads as a program's loop makes them, for at least `ms` milliseconds.
void read_for(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    ++g_reads;
    host::poll();
  }
}

TEST(SdlInput, APressComesAfterThePointerWasSeenWhereItHappened) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("TESSARO_SCALE", "1", 1);
  host::reset_mouse_driver();
  host::install_backend(host::make_sdl_backend());
  ASSERT_TRUE(host::graphics_opened());
  host::MouseRegs r;
  r.ax = 0x14;
  r.cx = 0x1F;
  r.handler = hear;
  host::int33(r);

  struct Case {
    const char* what;
    bool move_first;  // a motion event before the press, or only the press's own position
  } cases[] = {{"a move and a press at once", true}, {"a press away from the pointer", false}};
  for (const Case& c : cases) {
    push_motion(300, 300);  // the pointer rests in the drawing area
    read_for(100);
    g_heard.clear();
    if (c.move_first) push_motion(15, 15);
    push_button(SDL_MOUSEBUTTONDOWN, 15, 15);
    push_button(SDL_MOUSEBUTTONUP, 15, 15);
    read_for(200);
    long moved = -1, pressed = -1;
    for (const Heard& h : g_heard) {
      if ((h.events & host::kEventMove) && h.x == 15 && h.y == 15 && moved < 0) moved = h.read;
      if (h.events & host::kEventLeftDown) {
        pressed = h.read;
        EXPECT_EQ(h.x, 15) << c.what;
        EXPECT_EQ(h.y, 15) << c.what;
      }
    }
    ASSERT_GE(moved, 0) << c.what << ": the pointer never went to the press";
    ASSERT_GE(pressed, 0) << c.what << ": the press never came";
    EXPECT_GT(pressed - moved, 2) << c.what << ": the press came with the move, before a read of the pointer";
  }
  host::graphics_closed();
  host::install_backend(nullptr);
}

}  // namespace
