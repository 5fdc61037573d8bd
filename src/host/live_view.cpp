/*
 * Holds one renderer pointer and a separate open flag; rendering checks just the pointer, so
 * callers test the flag themselves.
 */
#include "host/live_view.h"

namespace host {

namespace {

LiveRenderer g_render = nullptr;
bool g_open = false;

}  // namespace

void install_live_view(LiveRenderer render) {
  g_render = render;
}

void set_live_view_open(bool open) {
  g_open = open;
}

bool live_view_open() {
  return g_open;
}

bool render_live_view(std::uint8_t* out) {
  if (!g_render) return false;
  g_render(out);
  return true;
}

}  // namespace host
