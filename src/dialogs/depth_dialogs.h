// Loading and saving depth maps.
#pragma once

#include <string>

namespace tessaro {

void loadimage();
// A file dropped on the window, loaded as LOAD IMAGE loads it without a
// box (a PNG file through the PNG reader); `path` is a host path.
void loaddropped(const std::string& path);
int Save();  // 0 only when the user answered N
// Ctrl+S: the save's name field at once, then back to the picture.
void savenow();

}  // namespace tessaro
