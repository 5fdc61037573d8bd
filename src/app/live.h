// F2 on the main screen: the live view of the stereogram, in the kind and
// invert last chosen in OKAY (Black/White before the first), with the
// main loop's background level.
#pragma once

#include <cstdint>

namespace tessaro {

// Opens the live view, or closes it when it is open.
void toggle_live_view();

// At the start of each main-loop pass: the background level of the view.
void live_view_background(int background);

// While held, the view keeps showing the screen as it was when the hold
// began: the help page and OKAY's stereogram cover the picture, they are
// not the picture.
void live_view_hold(bool hold);

// The screen as the picture shows on it: the held screen while a hold
// lasts, the screen itself otherwise.
const std::uint8_t* live_view_picture();

}  // namespace tessaro
