// Bevelled buttons: draw, hit-test, and follow a press to its release.
#pragma once

namespace tessaro {

void Icon(int x1, int y1, int x2, int y2, int width, int sunken, int fillcolor, int captioncolor, int light,
          int dark, const char* caption);
int InBox(int x, int y, int x1, int y1, int x2, int y2);
int ChkButton(int mask);
int CheckIcon(int x1, int y1, int x2, int y2, int width, int light, int dark, int redraw, int mask);

}  // namespace tessaro
