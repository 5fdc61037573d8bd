// The three ways of placing a shape. Each loop redraws its rubber band only
// when the pointer moved, a key arrived or the awaited button state
// changed, so an idle pointer costs nothing but the polling.
#include "tools/input.h"

#include <algorithm>

#include "draw/primitives.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "workspace/layout.h"

namespace tessaro {

namespace {

constexpr int kEsc = 27;
constexpr int kBothButtons = 3;

int buttons() {
  return M_buttonstatus & kBothButtons;
}

// Reads one waiting key, if any; 1 when it was ESC. Other keys are
// swallowed (an extended key's second code comes in a later pass).
int readcancel() {
  if (kbhit() && getch() == kEsc) return 1;
  return 0;
}

void waitbuttonsup() {
  while (M_buttonstatus & 3) {
  }
}

void quadband(const std::int16_t p[8]) {
  invertquadangle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

// P2 at the pointer (screen position x, y) and P3 to close the
// parallelogram.
void farcorners(std::int16_t p[8], int x, int y) {
  p[4] = static_cast<std::int16_t>(x - kAreaLeft);
  p[5] = static_cast<std::int16_t>(y - kAreaTop);
  p[6] = static_cast<std::int16_t>(p[0] + p[4] - p[2]);
  p[7] = static_cast<std::int16_t>(p[1] + p[5] - p[3]);
}

}  // namespace

void setdrawingviewport() {
  setviewport(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom, 1);
}

int followpointer(PointerMark& mark, int mask, bool down, const BandAt& band) {
  while (M_xpos == mark.x && M_ypos == mark.y && !kbhit() && ((M_buttonstatus & mask) != 0) == down) {
  }
  const int cancel = readcancel();
  Mhide();
  if (mark.drawn()) band(mark.x, mark.y);
  mark.x = M_xpos;
  mark.y = M_ypos;
  band(mark.x, mark.y);
  Mshow();
  return cancel;
}

int draginput(std::int16_t& ax, std::int16_t& ay, std::int16_t& ex, std::int16_t& ey, std::int16_t& leftflag,
              RubberBand band) {
  ax = static_cast<std::int16_t>(M_xpos - kAreaLeft);
  ay = static_cast<std::int16_t>(M_ypos - kAreaTop);
  PointerMark mark;
  std::int16_t sample = 0, previous = 0;
  int cancel = 0;
  const BandAt at = [&](int x, int y) { band(ax, ay, x - kAreaLeft, y - kAreaTop); };
  do {
    if (followpointer(mark, kBothButtons, true, at)) cancel = 1;
    ex = static_cast<std::int16_t>(mark.x - kAreaLeft);
    ey = static_cast<std::int16_t>(mark.y - kAreaTop);
    // The flag the tool sees is the one from the pass before the release,
    // while a button was still down.
    previous = sample;
    sample = static_cast<std::int16_t>(M_buttonstatus & 1);
  } while (buttons() && !cancel);
  Mhide();
  band(ax, ay, ex, ey);
  Mshow();
  leftflag = previous;
  if (cancel) {
    waitbuttonsup();
    return 1;
  }
  return 0;
}

int parallelograminput(std::int16_t p[8], std::int16_t& leftbutton) {
  p[0] = static_cast<std::int16_t>(M_xpos - kAreaLeft);
  p[1] = static_cast<std::int16_t>(M_ypos - kAreaTop);
  int cancel = 0;

  // First edge: a line from the press point while the button is held.
  PointerMark mark;
  const BandAt edge = [&](int x, int y) { invertline(p[0], p[1], x - kAreaLeft, y - kAreaTop); };
  do {
    if (followpointer(mark, kBothButtons, true, edge)) cancel = 1;
    p[2] = static_cast<std::int16_t>(mark.x - kAreaLeft);
    p[3] = static_cast<std::int16_t>(mark.y - kAreaTop);
  } while (buttons() && !cancel);
  Mhide();
  invertline(p[0], p[1], p[2], p[3]);
  Mshow();
  if (cancel) {
    waitbuttonsup();
    return 1;
  }

  // Second edge: the whole outline follows the pointer until a press.
  mark = PointerMark{};
  const BandAt outline = [&](int x, int y) {
    std::int16_t q[8];
    std::copy(p, p + 8, q);
    farcorners(q, x, y);
    quadband(q);
  };
  do {
    if (followpointer(mark, kBothButtons, false, outline)) cancel = 1;
    farcorners(p, mark.x, mark.y);
  } while (!buttons() && !cancel);
  leftbutton = static_cast<std::int16_t>(M_buttonstatus & 1);
  // ESC is still honoured while the finishing button is held.
  while (M_buttonstatus & 3) {
    if (readcancel()) cancel = 1;
  }
  Mhide();
  quadband(p);
  Mshow();
  return cancel;
}

int cornerinput(std::int16_t px[kMaxCorners], std::int16_t py[kMaxCorners], std::int16_t& n,
                std::int16_t& leftbutton) {
  px[0] = static_cast<std::int16_t>(M_xpos - kAreaLeft);
  py[0] = static_cast<std::int16_t>(M_ypos - kAreaTop);
  waitbuttonsup();
  resetviewport();
  showstatus("Click on polygon's corners, press [ANYKEY] to continue");
  setdrawingviewport();

  leftbutton = 1;
  n = 1;
  int cancel = 0, finish = 0;
  do {
    int left = 0, right = 0;
    std::int16_t lastx = kNothingDrawn, lasty = kNothingDrawn;
    do {
      // A button counts only while the pointer stands still where the
      // rubber line was last drawn: the position is tested first.
      while (M_xpos == lastx && M_ypos == lasty && !(left = M_buttonstatus & 1) &&
             !(right = M_buttonstatus & 2) && !kbhit()) {
      }
      if (kbhit()) {
        if (getch() == kEsc)
          cancel = 1;
        else
          finish = 1;
      }
      Mhide();
      if (lastx != kNothingDrawn) invertline(px[n - 1], py[n - 1], px[n], py[n]);
      lastx = M_xpos;
      lasty = M_ypos;
      px[n] = static_cast<std::int16_t>(lastx - kAreaLeft);
      py[n] = static_cast<std::int16_t>(lasty - kAreaTop);
      invertline(px[n - 1], py[n - 1], px[n], py[n]);
      Mshow();
    } while (!left && !right && !finish && !cancel);
    if (left) leftbutton = 1;
    if (right) leftbutton = 0;
    waitbuttonsup();
    ++n;
    if (n > kMaxCorners - 1) cancel = 1;
  } while (!finish && !cancel);
  return cancel;
}

}  // namespace tessaro
