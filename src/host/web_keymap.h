// Browser key events (the DOM's `key` and `code` names) onto the keys of
// keys.h, the same codes the window gives for the same keys.
#pragma once

#include <string_view>

#include "host/keys.h"

namespace host {

struct DomKey {
  std::string_view key;   // KeyboardEvent.key: "a", "A", "Enter", "ArrowUp", "F5", ...
  std::string_view code;  // KeyboardEvent.code: the physical key, "KeyA", "AltLeft", ...
  bool ctrl = false;
  bool left_alt = false;  // the left Alt key is held (AltGr may still type text)
  bool meta = false;      // the browser's own shortcuts (Cmd) are left to it
  bool shift = false;
};

// What a key press gives the program: a key code, or false when it gives
// nothing (a modifier alone, a key the DOS keyboard did not have).
bool key_from_dom(const DomKey& k, KeyCode& out);

// Alt+Enter switches full screen, as in the window.
bool is_fullscreen_key(const DomKey& k, bool alt);

}  // namespace host
