// F1 on the main screen: a page of help over the whole screen (the keys,
// the tools, viewing a stereogram, where files go). Any key or click
// closes it and the screen comes back exactly as it was.
#pragma once

#include <cstdint>

namespace tessaro {

void showhelp();

// The help page as 640x480 palette indices (what showhelp puts up).
void render_help(std::uint8_t* out);

}  // namespace tessaro
