// Whether a window manager runs for a window's display. SDL's full screen
// asks the window manager for it; without one (a bare X server, a kiosk)
// the window has to cover the display itself.
#pragma once

#include <SDL.h>

namespace host {

// True unless the window is on an X display that no window manager
// announces itself on (_NET_SUPPORTING_WM_CHECK on the root window). Other
// window systems always have one.
bool window_manager_present(SDL_Window* window);

}  // namespace host
