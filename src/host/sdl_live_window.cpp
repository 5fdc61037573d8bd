#include "host/sdl_live_window.h"

#include <cstdio>

#include "host/frame.h"
#include "host/live_view.h"
#include "host/sdl_present.h"

namespace host {

namespace {

constexpr Uint32 kShowIntervalMs = 16;  // about 60 a second
constexpr int kGap = 8;                 // between the two windows

}  // namespace

bool SdlLiveWindow::open(SDL_Window* main) {
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = kFrameWidth, h = kFrameHeight;
  if (main) {
    SDL_GetWindowPosition(main, &x, &y);
    if (!(SDL_GetWindowFlags(main) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
      SDL_GetWindowSize(main, &w, &h);
      x += w + kGap;
    }
  }
  window_ =
      SDL_CreateWindow("Tessaro - live stereogram", x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (window_ && !renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kFrameWidth, kFrameHeight);
  if (!texture_) {
    std::fprintf(stderr, "tessaro: cannot open the live view's window: %s\n", SDL_GetError());
    close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kFrameWidth / 2, kFrameHeight / 2);
  SDL_RenderSetLogicalSize(renderer_, kFrameWidth, kFrameHeight);
  id_ = SDL_GetWindowID(window_);
  picture_.assign(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0);
  force_ = true;
  SDL_ShowWindow(window_);
  // Painting goes on in the main window.
  if (main) SDL_RaiseWindow(main);
  return true;
}

void SdlLiveWindow::close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  id_ = 0;
}

bool SdlLiveWindow::pending() const {
  if (!live_view_open()) return window_ != nullptr;
  if (!window_) return !failed_;
  return force_ || frame_generation() != shown_generation_;
}

void SdlLiveWindow::update(SDL_Window* main) {
  if (!live_view_open()) {
    if (window_) close();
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
