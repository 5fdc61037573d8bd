// Where the live view's window goes: beside the main window where it fits,
// else below or above it, else at half the size in the same order, else
// over the main window's far side; always wholly inside the display's
// usable area (the desktop less panels and docks). Rectangles are outer
// ones, frames included; no window system is involved, so this is tested
// on its own.
#pragma once

namespace host {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// `main` is the main window, `usable` the usable area of its display, `gap`
// the room left between the two windows. The result has the main window's
// size or half of it, at least `min_w` x `min_h` and at most `usable`.
Rect place_live_view(const Rect& main, const Rect& usable, int gap, int min_w, int min_h);

}  // namespace host
