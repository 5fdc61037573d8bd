#include "host/web_keymap.h"

#include <array>

namespace host {

namespace {

struct NamedKey {
  std::string_view name;
  HostKey key;
};

constexpr std::array<NamedKey, 24> kNamedKeys = {{
    {"Escape", HostKey::Escape},
    {"Enter", HostKey::Return},
    {"Backspace", HostKey::Backspace},
    {"Tab", HostKey::Tab},
    {"ArrowUp", HostKey::Up},
    {"ArrowDown", HostKey::Down},
    {"ArrowLeft", HostKey::Left},
    {"ArrowRight", HostKey::Right},
    {"Home", HostKey::Home},
    {"End", HostKey::End},
    {"PageUp", HostKey::PgUp},
    {"PageDown", HostKey::PgDn},
    {"Insert", HostKey::Insert},
    {"Delete", HostKey::Delete},
    {"F1", HostKey::F1},
    {"F2", HostKey::F2},
    {"F3", HostKey::F3},
    {"F4", HostKey::F4},
    {"F5", HostKey::F5},
    {"F6", HostKey::F6},
    {"F7", HostKey::F7},
    {"F8", HostKey::F8},
    {"F9", HostKey::F9},
    {"F10", HostKey::F10},
}};

// The letter of a letter key: from the physical key when Ctrl is held
// (Ctrl combinations go by the key, whatever the layout types), else 0.
char letter_of(const DomKey& k) {
  if (k.key.size() == 1) {
    char c = k.key[0];
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  }
  if (k.code.size() == 4 && k.code.substr(0, 3) == "Key" && k.code[3] >= 'A' && k.code[3] <= 'Z')
    return static_cast<char>(k.code[3] - 'A' + 'a');
  return 0;
}

}  // namespace

bool key_from_dom(const DomKey& k, KeyCode& out) {
  if (k.meta) return false;
  bool got = false;
  for (const NamedKey& n : kNamedKeys)
    if (n.name == k.key) got = key_from_press(n.key, 0, k.ctrl, out);
  if (!got && k.ctrl)
    if (char letter = letter_of(k)) got = key_from_press(HostKey::Letter, letter, true, out);
  if (got) {
    // As in the window, a key press tells whether Shift was held; typed
    // text does not.
    out.shift = k.shift;
    return true;
  }
  // A printable character arrives as a one-character key name.
  if (!k.ctrl && k.key.size() == 1)
    return key_from_text(static_cast<unsigned char>(k.key[0]), false, k.left_alt, out);
  return false;
}

bool is_fullscreen_key(const DomKey& k, bool alt) {
  return alt && k.key == "Enter";
}

}  // namespace host
