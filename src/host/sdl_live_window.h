// The live view's window (host/live_view.h): opened beside the main window
// while the program keeps the view open, redrawn when the frame changed,
// at most once a frame. Closing it closes the live view.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace host {

class SdlLiveWindow {
 public:
  SdlLiveWindow() = default;
  SdlLiveWindow(const SdlLiveWindow&) = delete;
  SdlLiveWindow& operator=(const SdlLiveWindow&) = delete;
  ~SdlLiveWindow() { close(); }

  // Opens or closes the window as the live view is open or not, and shows
  // the view anew when the frame changed. `main` is the main window.
  void update(SDL_Window* main);

  // True when the event belongs to this window and is used up here (its
  // pointer events and window events). Keys are left to the main window's
  // handling, so typing goes on wherever the focus is.
  bool handle(const SDL_Event& e);

  void close();

  // The view is to be opened, closed or shown anew at the next update.
  bool pending() const;

 private:
  bool open(SDL_Window* main);
  void show();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 id_ = 0;
  bool failed_ = false;  // said once; F2 then does nothing more here
  bool force_ = true;
  std::uint64_t shown_generation_ = 0;
  Uint32 last_show_ = 0;
  std::vector<std::uint8_t> picture_;
};

}  // namespace host
