// The one pop-up window in the middle of the screen.
#pragma once

namespace tessaro {

void openwindow(const char* title);
void closewindow();

// Bytes `bitmap` needs: at least 24478, more when the device's image block
// of the window or of a swap-file band is larger.
unsigned bitmapsize();

}  // namespace tessaro
