// Key codes as the DOS keyboard delivered them: ASCII for characters, and
// for extended keys a 0 followed by the scan code. Shared by the window
// backend (host keys) and the script runner (key names).
#pragma once

#include <string_view>

namespace host {

struct KeyCode {
  int code = 0;
  bool extended = false;  // delivered as 0, then code
  bool shift = false;     // Shift was held (the code is the same either way)
};

// Scan codes of the extended keys the program and its users meet.
enum ScanCode : int {
  kScanF1 = 59,  // F1..F10 are 59..68
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanInsert = 82,
  kScanDelete = 83,
  kScanCtrlLeft = 115,
  kScanCtrlRight = 116,
  kScanCtrlEnd = 117,
  kScanCtrlPgDn = 118,
  kScanCtrlHome = 119,
  kScanCtrlPgUp = 132,
  kScanCtrlUp = 141,
  kScanCtrlDown = 145,
};

// The scan code a navigation key gives with Ctrl held (0 if it has none).
int ctrl_scan_code(int scan);

// Script key names: a single character stands for itself; otherwise ESC,
// RETURN (ENTER), BACKSPACE, TAB, SPACE, UP, DOWN, LEFT, RIGHT, HOME, END,
// PGUP, PGDN, INSERT, DELETE, F1..F10, CTRL+UP and the other Ctrl
// navigation keys, CTRL+A..CTRL+Z, CTRL+SHIFT+A..CTRL+SHIFT+Z (the same
// codes with Shift held). Multi-letter names ignore letter case.
bool key_by_name(std::string_view name, KeyCode& out);

void push_key(KeyCode key);

// Whether Shift was held for the key whose last code was read: the codes
// of Ctrl+letter are the same with and without it.
bool last_key_shifted();

// Keys of a host keyboard that do not arrive as text (the window backend
// maps its key events onto these).
enum class HostKey {
  Other,
  Escape,
  Return,
  Backspace,
  Tab,
  Letter,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
};

// A key press: what the DOS keyboard gave for it, or false when it gives
// nothing here (printable characters come as text instead). `letter` is
// 'a'..'z' for HostKey::Letter, where only Ctrl+letter gives a code (1..26).
bool key_from_press(HostKey key, char letter, bool ctrl, KeyCode& out);

// A character of text input: printable ASCII only, and nothing while Ctrl
// or the left Alt is held (those combinations are key presses).
bool key_from_text(unsigned char c, bool ctrl, bool left_alt, KeyCode& out);

}  // namespace host
