// The file name entry and the I/O messages of the file dialogs.
#pragma once

#include <string>

#include "workspace/globals.h"

namespace tessaro {

// The 45 characters a file name may be typed with, and its length limit.
inline constexpr const char* kFnameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ-_#'`^()\\1234567890";
inline constexpr int kFnameMaxTyped = 35;

int enterfname();  // 0 RETURN, 1 ESC
// The name field of the file dialogs, and the name drawn centred in it in
// the current colour, cut at the field's edges.
inline constexpr int kFnameFieldLeft = 178, kFnameFieldTop = 240, kFnameFieldRight = 462,
                     kFnameFieldBottom = 248;
void showfname();
int iostat(const char* message);
int instr(const char* text, char c);  // index of the first c, or -1

// `fname` + ".TGA"; room for the longest name plus the extension.
inline constexpr int kTgaPathSize = kFnameSize + 4;
void tganame(char out[kTgaPathSize]);
// The same name as a path of the host file system.
std::string tgahostpath();

// The sunken progress panel of the file dialogs with its title.
void progresspanel(int titlex, const char* title, int bottom);
// The labels around the name field of the save dialogs, in colour 8.
void savenamelabels();

// Messages of our own for failures the dialogs report.
inline constexpr const char* kMsgCantOpen = "CAN'T OPEN FILE";
inline constexpr const char* kMsgTypeMismatch = "COLOR DEPTH AND TYPE DON'T MATCH";
inline constexpr const char* kMsgCantWrite = "CAN'T WRITE FILE";
inline constexpr const char* kMsgNoPixels = "IMAGE HAS NO PIXELS";
inline constexpr const char* kMsgNotRegularFile = "NOT A REGULAR FILE";  // a directory, FIFO, device

}  // namespace tessaro
