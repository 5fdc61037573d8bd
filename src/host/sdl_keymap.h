// SDL key events onto the keys of keys.h.
#pragma once

#include <SDL.h>

#include "host/keys.h"

namespace host {

bool key_from_sdl(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, KeyCode& out);

}  // namespace host
