// The main screen's share of the window: turns of the mouse wheel change
// the levels as Up/Down (with Ctrl: Ctrl+Up/Ctrl+Down) do, a dropped file
// is loaded as LOAD IMAGE loads one without a box, and the title follows
// the picture's file. Only here, at the start of a main-loop pass, so never
// inside a tool or a dialog.
#pragma once

#include <cstdint>

namespace tessaro {

void windowrequests(std::int16_t& foreground, std::int16_t& background);

}  // namespace tessaro
