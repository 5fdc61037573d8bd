// F2 on the main screen: the live view of the stereogram, in the kind and
// invert last chosen in OKAY (Black/White before the first), with the
// main loop's background level.
#pragma once

namespace tessaro {

// Opens the live view, or closes it when it is open.
void toggle_live_view();

// At the start of each main-loop pass: the background level of the view.
void live_view_background(int background);

// The screen the view is computed from: nullptr for the screen itself, or
// a copy of it kept while something else (the help page) covers it.
void live_view_source(const unsigned char* pixels);

}  // namespace tessaro
