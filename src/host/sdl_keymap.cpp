/*
 * Turns an SDL key press into a KeyCode in two steps: the press is sorted into a HostKey, then
 * key_from_press decides, with the Ctrl state, whether it yields a key.
 */
#include "host/sdl_keymap.h"

namespace host {

namespace {

HostKey host_key(SDL_Scancode sc, SDL_Keycode sym) {
  switch (sym) {
    case SDLK_ESCAPE:
      return HostKey::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return HostKey::Return;
    case SDLK_BACKSPACE:
      return HostKey::Backspace;
    case SDLK_TAB:
      return HostKey::Tab;
    default:
      break;
  }
  // SDL's keycodes for letters are their ASCII codes, so this range test follows the keyboard
  // layout, not the key's position.
  if (sym >= SDLK_a && sym <= SDLK_z) return HostKey::Letter;
  switch (sc) {
    case SDL_SCANCODE_UP:
      return HostKey::Up;
    case SDL_SCANCODE_DOWN:
      return HostKey::Down;
    case SDL_SCANCODE_LEFT:
      return HostKey::Left;
    case SDL_SCANCODE_RIGHT:
      return HostKey::Right;
    case SDL_SCANCODE_HOME:
      return HostKey::Home;
    case SDL_SCANCODE_END:
      return HostKey::End;
    case SDL_SCANCODE_PAGEUP:
      return HostKey::PgUp;
    case SDL_SCANCODE_PAGEDOWN:
      return HostKey::PgDn;
    case SDL_SCANCODE_INSERT:
      return HostKey::Insert;
    case SDL_SCANCODE_DELETE:
      return HostKey::Delete;
    default:
      break;
  }
  // Needs HostKey::F1 to F10 to be consecutive, as the scancodes are: F3 gives F1 + 2.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
    return static_cast<HostKey>(static_cast<int>(HostKey::F1) + (sc - SDL_SCANCODE_F1));
  return HostKey::Other;
}

}  // namespace

bool key_from_sdl(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, KeyCode& out) {
  HostKey k = host_key(scancode, sym);
  // The letters' key codes are their lower-case characters.
  const char letter = k == HostKey::Letter ? static_cast<char>(sym) : '\0';
  // On false, out.shift is not written here.
  if (!key_from_press(k, letter, (mod & KMOD_CTRL) != 0, out)) return false;
  out.shift = (mod & KMOD_SHIFT) != 0;
  return true;
}

}  // namespace host
