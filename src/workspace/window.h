// The one pop-up window in the middle of the screen.
#pragma once

namespace tessaro {

void openwindow(const char* title);
void closewindow();

}  // namespace tessaro
