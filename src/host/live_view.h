// The live view as the host sees it: a second picture that the program
// computes from its frame on demand (the stereogram of the picture as it
// is now), shown by the window backend in a window of its own while the
// program keeps it open, and shot by the script runner. Like the frame,
// the program installs it; the host never reaches up.
#pragma once

#include <cstdint>

namespace host {

// Fills geometry::kScreenWidth x geometry::kScreenHeight palette indices, row-major, shown with
// the frame's colours. The picture changes only when the frame does.
using LiveRenderer = void (*)(std::uint8_t* out);

void install_live_view(LiveRenderer render);  // nullptr uninstalls

// The program opens and closes the view (F2); the window backend closes
// it when its window is closed.
void set_live_view_open(bool open);
bool live_view_open();

// False (and `out` untouched) when no renderer is installed.
bool render_live_view(std::uint8_t* out);

}  // namespace host
