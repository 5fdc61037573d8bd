// The relief polygon: the outline's bands shrink toward a peak point that
// is clicked or, on a key, the mean of the corners.
#include "draw/primitives.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "tools/input.h"
#include "tools/ramp.h"
#include "tools/tools.h"
#include "workspace/layout.h"
#include "workspace/palette.h"

namespace tessaro {

namespace {

constexpr int kEsc = 27;

void star(const std::int16_t px[], const std::int16_t py[], int n, int x, int y) {
  for (int k = 0; k < n; ++k) invertline(px[k], py[k], x, y);
}

void outline(const std::int16_t px[], const std::int16_t py[], int n) {
  invertline(px[0], py[0], px[n - 1], py[n - 1]);
  for (int k = 1; k < n; ++k) invertline(px[k - 1], py[k - 1], px[k], py[k]);
}

int towardpeak(int v, float peak, float f) {
  return static_cast<int>((v - static_cast<double>(peak)) * f + peak + 0.5);
}

}  // namespace

void Poly3d(int foreground, int background) {
  std::int16_t px[kMaxCorners], py[kMaxCorners];
  std::int16_t count = 0, leftbutton = 1;
  int cancel = cornerinput(px, py, count, leftbutton);
  const int n = count - 1;  // vertices P0..P(n-1); P(n) ends the rubber line

  // Close the outline: the rubber line goes, the edge back to P0 comes.
  Mhide();
  invertline(px[n - 1], py[n - 1], px[n], py[n]);
  invertline(px[0], py[0], px[n - 1], py[n - 1]);
  Mshow();
  if (n < 3) cancel = 1;

  resetviewport();
  showstatus("Click on highest/lowest point or press [ANYKEY] for middle");
  setdrawingviewport();
  float peakx = 0, peaky = 0;
  if (!cancel) {
    int left = 0, right = 0, middle = 0;
    std::int16_t lastx = kNothingDrawn, lasty = kNothingDrawn;
    int starx = 0, stary = 0;
    do {
      while (M_xpos == lastx && M_ypos == lasty && !(left = M_buttonstatus & 1) &&
             !(right = M_buttonstatus & 2) && !kbhit()) {
      }
      Mhide();
      if (lastx != kNothingDrawn) star(px, py, n, starx, stary);
      lastx = M_xpos;
      lasty = M_ypos;
      starx = lastx - kAreaLeft;
      stary = lasty - kAreaTop;
      peakx = static_cast<float>(starx);
      peaky = static_cast<float>(stary);
      if (kbhit()) {
        if (getch() == kEsc) {
          cancel = 1;
        } else {
          // The exact mean; only the star is drawn at the rounded point.
          peakx = 0;
          peaky = 0;
          for (int k = 0; k < n; ++k) {
            peakx = static_cast<float>(peakx + static_cast<double>(px[k]) / n);
            peaky = static_cast<float>(peaky + static_cast<double>(py[k]) / n);
          }
          starx = static_cast<int>(peakx + 0.5);
          stary = static_cast<int>(peaky + 0.5);
          middle = 1;
        }
      }
      star(px, py, n, starx, stary);
      Mshow();
    } while (!left && !right && !middle && !cancel);
    // The peak click decides the roles of the levels.
    if (left) leftbutton = 1;
    if (right) leftbutton = 0;
    while (M_buttonstatus & 3) {
    }
    Mhide();
    star(px, py, n, starx, stary);
    Mshow();
  }

  Mhide();
  outline(px, py, n);
  if (cancel) {
    Mshow();
    return;
  }
  int out, centre;
  ramplevels(foreground, background, leftbutton, out, centre);
  float f[kMaxBands];
  std::int16_t level[kMaxBands];
  const int bands = levelramp(out, centre, f, level);
  int points[2 * kMaxCorners];
  for (int b = 0; b < bands; ++b) {
    for (int k = 0; k < n; ++k) {
      points[2 * k] = towardpeak(px[k], peakx, f[b]);
      points[2 * k + 1] = towardpeak(py[k], peaky, f[b]);
    }
    const int c = color[level[b]];
    setcolor(c);
    setfillstyle(SOLID_FILL, c);
    fillpoly(n, points);
  }
  Mshow();
}

}  // namespace tessaro
