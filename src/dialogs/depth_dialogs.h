// Loading and saving depth maps.
#pragma once

#include <string>

namespace tessaro {

void loadimage();
// A file dropped on the window, loaded as LOAD IMAGE loads it without a
// box (a PNG file through the PNG reader); `path` is a host path.
void loaddropped(const std::string& path);
// What the drops so far came to: how many were handled, and for the last
// one whether it replaced the picture and what the program said about it
// (its picture line, or the message it refused the file with).
struct DropOutcome {
  unsigned long handled = 0;
  bool loaded = false;
  std::string message;
};
const DropOutcome& lastdrop();
int Save();  // 0 only when the user answered N
// Ctrl+S: the save's name field at once, then back to the picture.
void savenow();

}  // namespace tessaro
