// The file name entry and the I/O messages of the file dialogs.
#pragma once

#include <cstdio>

namespace tessaro {

int enterfname();  // 0 RETURN, 1 ESC
int iostat(const char* message);
int Chk(std::FILE* stream, const char* pattern);
int instr(const char* text, char c);  // index of the first c, or -1

}  // namespace tessaro
