/*
 * Translates key names, key presses and text into DOS codes and keeps the ring buffer the program
 * reads them from. The translators only fill a KeyCode and report whether there is one; push_key
 * stores it and pop_key hands out its codes. An extended key is one entry read in two calls, so
 * pop_key carries state from one call to the next.
 */
#include "host/keys.h"

#include <array>
#include <cctype>
#include <string>

#include "host/host.h"

namespace host {

namespace {

struct Named {
  std::string_view name;
  KeyCode key;
};

// Names stand in capitals because key_by_name compares them with its capitalised input.
constexpr std::array<Named, 29> kNames = {{
    {"ESC", {27, false}},
    {"ESCAPE", {27, false}},
    {"RETURN", {13, false}},
    {"ENTER", {13, false}},
    {"BACKSPACE", {8, false}},
    {"TAB", {9, false}},
    {"SPACE", {32, false}},
    {"UP", {kScanUp, true}},
    {"DOWN", {kScanDown, true}},
    {"LEFT", {kScanLeft, true}},
    {"RIGHT", {kScanRight, true}},
    {"HOME", {kScanHome, true}},
    {"END", {kScanEnd, true}},
    {"PGUP", {kScanPgUp, true}},
    {"PGDN", {kScanPgDn, true}},
    {"INSERT", {kScanInsert, true}},
    {"DELETE", {kScanDelete, true}},
    {"CTRL+UP", {kScanCtrlUp, true}},
    {"CTRL+DOWN", {kScanCtrlDown, true}},
    {"CTRL+LEFT", {kScanCtrlLeft, true}},
    {"CTRL+RIGHT", {kScanCtrlRight, true}},
    {"CTRL+HOME", {kScanCtrlHome, true}},
    {"CTRL+END", {kScanCtrlEnd, true}},
    {"CTRL+PGUP", {kScanCtrlPgUp, true}},
    {"CTRL+PGDN", {kScanCtrlPgDn, true}},
    {"PAGEUP", {kScanPgUp, true}},
    {"PAGEDOWN", {kScanPgDn, true}},
    {"INS", {kScanInsert, true}},
    {"DEL", {kScanDelete, true}},
}};

std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The key buffer: each entry is one key (an extended key is one entry that
// reads as two codes), bounded like the old keyboard buffer.
struct Buffer {
  std::array<KeyCode, kKeyBufferKeys> keys{};
  std::size_t head = 0, count = 0;
  bool half_read = false;   // the 0 of the front extended key was read
  bool last_shift = false;  // of the key read last
};

Buffer& buffer() {
  static Buffer b;
  return b;
}

}  // namespace

int ctrl_scan_code(int scan) {
  switch (scan) {
    case kScanUp:
      return kScanCtrlUp;
    case kScanDown:
      return kScanCtrlDown;
    case kScanLeft:
      return kScanCtrlLeft;
    case kScanRight:
      return kScanCtrlRight;
    case kScanHome:
      return kScanCtrlHome;
    case kScanEnd:
      return kScanCtrlEnd;
    case kScanPgUp:
      return kScanCtrlPgUp;
    case kScanPgDn:
      return kScanCtrlPgDn;
    default:
      return 0;
  }
}

bool key_by_name(std::string_view name, KeyCode& out) {
  // Tested before the name is capitalised, so a and A keep their own codes, 97 and 65, and F alone
  // is a letter.
  if (name.size() == 1) {
    unsigned char c = static_cast<unsigned char>(name[0]);
    if (c < 32 || c > 126) return false;
    out = {c, false};
    return true;
  }
  std::string u = upper(name);
  for (const Named& n : kNames) {
    if (n.name == u) {
      out = n.key;
      return true;
    }
  }
  if (u.size() >= 2 && u[0] == 'F') {
    int n = 0;
    for (std::size_t i = 1; i < u.size(); ++i) {
      // The bound stops n from growing with a long run of digits: F1000 leaves here with n at 100.
      if (!std::isdigit(static_cast<unsigned char>(u[i])) || n > 10) return false;
      n = n * 10 + (u[i] - '0');
    }
    // A leading zero is refused, so F01 is no name for F1; F10 passes and gives 59 + 10 - 1 = 68.
    if (n < 1 || n > 10 || u[1] == '0') return false;
    out = {kScanF1 + n - 1, true};
    return true;
  }
  if (u.size() == 6 && u.compare(0, 5, "CTRL+") == 0 && u[5] >= 'A' && u[5] <= 'Z') {
    out = {u[5] - 'A' + 1, false};
    return true;
  }
  if (u.size() == 12 && u.compare(0, 11, "CTRL+SHIFT+") == 0 && u[11] >= 'A' && u[11] <= 'Z') {
    // CTRL+SHIFT+C gives 3, as CTRL+C does; the third field alone tells them apart.
    out = {u[11] - 'A' + 1, false, true};
    return true;
  }
  return false;
}

bool key_from_press(HostKey key, char letter, bool ctrl, KeyCode& out) {
  auto extended = [&](int scan) {
    // A 0 means there is no Ctrl code, and the plain scan code stands.
    int with_ctrl = ctrl ? ctrl_scan_code(scan) : 0;
    out = {with_ctrl ? with_ctrl : scan, true};
    return true;
  };
  switch (key) {
    case HostKey::Escape:
      out = {27, false};
      return true;
    case HostKey::Return:
      out = {13, false};
      return true;
    case HostKey::Backspace:
      out = {8, false};
      return true;
    case HostKey::Tab:
      out = {9, false};
      return true;
    case HostKey::Letter:
      // A letter without Ctrl is refused here because it comes as text, through key_from_text;
      // taking both would enter it twice.
      if (!ctrl || letter < 'a' || letter > 'z') return false;
      out = {letter - 'a' + 1, false};
      return true;
    case HostKey::Up:
      return extended(kScanUp);
    case HostKey::Down:
      return extended(kScanDown);
    case HostKey::Left:
      return extended(kScanLeft);
    case HostKey::Right:
      return extended(kScanRight);
    case HostKey::Home:
      return extended(kScanHome);
    case HostKey::End:
      return extended(kScanEnd);
    case HostKey::PgUp:
      return extended(kScanPgUp);
    case HostKey::PgDn:
      return extended(kScanPgDn);
    case HostKey::Insert:
      out = {kScanInsert, true};
      return true;
    case HostKey::Delete:
      out = {kScanDelete, true};
      return true;
    case HostKey::Other:
      return false;
    default:
      break;
  }
  // Relies on F1 to F10 standing in a row in HostKey: F3 is 2 past F1 and gives scan code 61.
  int f = static_cast<int>(key) - static_cast<int>(HostKey::F1);
  if (f >= 0 && f < 10) {
    out = {kScanF1 + f, true};
    return true;
  }
  return false;
}

bool key_from_text(unsigned char c, bool ctrl, bool left_alt, KeyCode& out) {
  if (ctrl || left_alt || c < 32 || c > 126) return false;
  out = {c, false};
  return true;
}

void push_key(KeyCode key) {
  Buffer& b = buffer();
  if (b.count == kKeyBufferKeys) return;  // full: the key is lost, as on DOS
  // The slot after the last waiting key, wrapping round: head 60 with 10 keys waiting writes slot
  // 6.
  b.keys[(b.head + b.count) % kKeyBufferKeys] = key;
  ++b.count;
}

void push_key(int ascii) {
  push_key(KeyCode{ascii & 0xFF, false});
}
void push_extended_key(int scan) {
  push_key(KeyCode{scan & 0xFF, true});
}

bool key_waiting() {
  return buffer().count > 0;
}

int pop_key() {
  Buffer& b = buffer();
  // This 0 looks like the first code of an extended key, hence the need to ask key_waiting()
  // first.
  if (b.count == 0) return 0;
  KeyCode& k = b.keys[b.head];
  // The first read of an extended key returns 0 and leaves the entry in place, so key_waiting()
  // still holds for its scan code.
  if (k.extended && !b.half_read) {
    b.half_read = true;
    return 0;
  }
  b.half_read = false;
  b.last_shift = k.shift;
  b.head = (b.head + 1) % kKeyBufferKeys;
  --b.count;
  return k.code;
}

bool last_key_shifted() {
  return buffer().last_shift;
}

void clear_keys() {
  Buffer& b = buffer();
  b.head = b.count = 0;
  // Without this, an extended key pushed after a half-read one was cleared would lose its leading
  // 0.
  b.half_read = false;
}

}  // namespace host
