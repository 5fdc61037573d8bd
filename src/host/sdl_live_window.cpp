/*
 * Keeps a second SDL window in step with the live view's open flag and the frame's generation
 * counter. A call to update() opens or closes the window as needed, then redraws if the generation
 * moved or force_ is set. Events only change state: handle() clears the open flag or sets force_,
 * and drawing waits for the next update().
 */
#include "host/sdl_live_window.h"

#include <algorithm>
#include <cstdio>

#include "geometry/geometry.h"
#include "host/frame.h"
#include "host/live_placement.h"
#include "host/live_view.h"
#include "host/sdl_present.h"

namespace host {

namespace {

constexpr Uint32 kShowIntervalMs = 16;  // about 60 a second
constexpr int kGap = 8;                 // between the two windows

}  // namespace

namespace {

// Where the window goes (see host/live_placement.h), frames counted as the
// main window's; centred on the display when there is no main window.
Rect live_place(SDL_Window* main) {
  Rect inner{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, geometry::kScreenWidth, geometry::kScreenHeight};
  SDL_Rect usable{};
  // SDL gives a negative index on failure; max() turns that into display 0.
  if (!main || SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(main)), &usable) != 0)
    return inner;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(main, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  Rect outer;
  SDL_GetWindowPosition(main, &outer.x, &outer.y);
  SDL_GetWindowSize(main, &outer.w, &outer.h);
  // SDL reports the client area, while placement works on whole frames. With a left border of 4, a
  // client x of 100 becomes 96.
  outer = {outer.x - left, outer.y - top, outer.w + left + right, outer.h + top + bottom};
  const Rect place =
      place_live_view(outer, {usable.x, usable.y, usable.w, usable.h}, kGap,
                      geometry::kScreenWidth / 2 + left + right, geometry::kScreenHeight / 2 + top + bottom);
  // Back to the client area, which is what SDL_CreateWindow takes: with borders of 4 on each side,
  // a frame 328 wide gives 320.
  return {place.x + left, place.y + top, place.w - left - right, place.h - top - bottom};
}

}  // namespace

bool SdlLiveWindow::open(SDL_Window* main) {
  const Rect at = live_place(main);
  // Shown without taking the keyboard from the main window.
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  window_ = SDL_CreateWindow("Tessaro - live stereogram", at.x, at.y, at.w, at.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  // Falls back to software drawing where no accelerated renderer can be had.
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 geometry::kScreenWidth, geometry::kScreenHeight);
  // One test covers all three creations, since texture_ stays null if the window or the renderer
  // failed. close() then frees whatever was made.
  if (!texture_) {
    std::fprintf(stderr, "tessaro: cannot open the live view's window: %s\n", SDL_GetError());
    close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, geometry::kScreenWidth / 2, geometry::kScreenHeight / 2);
  // Drawing keeps to frame coordinates; SDL scales them to the window's size after a resize.
  SDL_RenderSetLogicalSize(renderer_, geometry::kScreenWidth, geometry::kScreenHeight);
  id_ = SDL_GetWindowID(window_);
  picture_.assign(static_cast<std::size_t>(geometry::kScreenWidth) * geometry::kScreenHeight, 0);
  force_ = true;
  SDL_ShowWindow(window_);
  SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
  // Without a window manager SDL gives a window it shows the keyboard
  // anyway: painting goes on in the main window, so it gets it back.
  if (main) SDL_SetWindowInputFocus(main);
  return true;
}

// The texture goes before its renderer, which would otherwise destroy it too, and the window last.
// Clearing the pointers makes a second call harmless, as when the destructor follows an earlier
// close.
void SdlLiveWindow::close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  id_ = 0;
}

// Mirrors the decisions of update() except for the time limit, so it can stay true while update()
// is still holding a redraw back.
bool SdlLiveWindow::pending() const {
  if (!live_view_open()) return window_ != nullptr;
  if (!window_) return !failed_;
  return force_ || frame_generation() != shown_generation_;
}

void SdlLiveWindow::update(SDL_Window* main) {
  if (!live_view_open()) {
    if (window_) close();
    // Closing the view clears the failure, so opening it again makes a new attempt.
    failed_ = false;
    return;
  }
  if (!window_) {
    if (failed_) return;
    if (!open(main)) {
      failed_ = true;
      return;
    }
  }
  const Uint32 now = SDL_GetTicks();
  // A change that comes too soon is delayed, not lost: at 10 ms after the last show this returns
  // with shown_generation_ still old, so a later call draws it. The unsigned subtraction stays
  // right when the tick count wraps.
  if (!force_ && (frame_generation() == shown_generation_ || now - last_show_ < kShowIntervalMs)) return;
  last_show_ = now;
  shown_generation_ = frame_generation();
  force_ = false;
  show();
}

void SdlLiveWindow::show() {
  if (!render_live_view(picture_.data())) return;
  present_indices(renderer_, texture_, picture_.data());
}

bool SdlLiveWindow::handle(const SDL_Event& e) {
  if (!window_) return false;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.windowID != id_) return false;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        // The flag must be cleared along with the window, or the next update() would open it
        // again.
        set_live_view_open(false);
        close();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        force_ = true;
      }
      return true;
    case SDL_MOUSEMOTION:
      return e.motion.windowID == id_;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return e.button.windowID == id_;
    case SDL_MOUSEWHEEL:
      return e.wheel.windowID == id_;
    default:
      return false;
  }
}

}  // namespace host
