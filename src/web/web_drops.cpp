// What the program made of the files the page handed it, for the page to
// say: the page counts the drops handled before it hands one over and
// waits for the count to move on.
#include <emscripten.h>

#include "dialogs/depth_dialogs.h"

extern "C" EMSCRIPTEN_KEEPALIVE double tessaro_web_drops_handled() {
  return static_cast<double>(tessaro::lastdrop().handled);
}

extern "C" EMSCRIPTEN_KEEPALIVE int tessaro_web_drop_loaded() {
  return tessaro::lastdrop().loaded ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* tessaro_web_drop_message() {
  return tessaro::lastdrop().message.c_str();
}
