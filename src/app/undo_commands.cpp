/*
 * Ties the undo history to the screen. undo_track feeds the drawing area to the history when the
 * screen's generation has moved since last seen; undo_step takes a step and has show repaint the
 * rectangle that changed. Both store the generation after their own drawing, so the next pass does
 * not compare the area again for it.
 */
#include "app/undo_commands.h"

#include <cstdint>
#include <cstdio>

#include "app/undo.h"
#include "geometry/geometry.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "workspace/layout.h"

namespace tessaro {

namespace {

UndoHistory history;
std::uint64_t seen_generation = ~std::uint64_t{0};
bool status_shown = false;

const std::uint8_t* area_on_screen() {
  return screen::pixels() + geometry::kAreaTop * geometry::kScreenWidth + geometry::kAreaLeft;
}

// The history's picture back on the screen, where it differs.
void show(const UndoHistory::Rect& r) {
  viewporttype vp;
  getviewsettings(&vp);
  // putpixel works relative to the viewport and clips to it, so the whole screen is set here and
  // the previous viewport restored at the end.
  setviewport(0, 0, geometry::kScreenWidth - 1, geometry::kScreenHeight - 1, 1);
  Mhide();
  const std::uint8_t* screen = area_on_screen();
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const std::uint8_t want = history.current()[y * geometry::kAreaWidth + x];
      if (screen[y * geometry::kScreenWidth + x] != want)
        putpixel(geometry::kAreaLeft + x, geometry::kAreaTop + y, want);
    }
  }
  Mshow();
  setviewport(vp.left, vp.top, vp.right, vp.bottom, vp.clip);
}

}  // namespace

void undo_track() {
  if (status_shown && (kbhit() || (M_buttonstatus & 3))) {
    status_shown = false;
    resetstatus();
  }
  const std::uint64_t now = screen::generation();
  if (now == seen_generation) return;
  history.record(area_on_screen(), geometry::kScreenWidth);
  // resetstatus drew: take the generation after it.
  seen_generation = screen::generation();
}

void undo_step(bool redo) {
  // Records a change not yet in the history first, so that it is the step undone; such a change
  // also leaves nothing to redo.
  undo_track();
  const auto rect = redo ? history.redo() : history.undo();
  char text[64];
  if (!rect) {
    std::snprintf(text, sizeof text, redo ? "Nothing to redo." : "Nothing to undo.");
  } else {
    show(*rect);
    const std::size_t left = redo ? history.redo_steps() : history.undo_steps();
    std::snprintf(text, sizeof text, "%s: %zu more step%s to %s.", redo ? "Redone" : "Undone", left,
                  left == 1 ? "" : "s", redo ? "redo" : "undo");
  }
  showstatus(text);
  status_shown = true;
  seen_generation = screen::generation();
}

}  // namespace tessaro
