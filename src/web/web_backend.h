// The browser backend: the framebuffer drawn into the page's canvas, DOM
// pointer and key events into the mouse driver and the key buffer, and the
// program's waiting turned into turns for the browser (Emscripten, Asyncify).
#pragma once

#include "host/host.h"

namespace host {

// The canvas is the element with id "screen".
Backend* make_web_backend();

}  // namespace host
