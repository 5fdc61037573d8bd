// The fixed workspace around the drawing area: toolbar, colour bar, status
// line, ROUND/LINEAR field; pointer shape by zone; icon clicks.
#pragma once

namespace tessaro {

void setupicons();
void setpaintingtool(int tool);
void showstatus(const char* text);
void resetstatus();
void showrndlin();
int SetMouseCursor(int lastzone);
int ChkIcons();

// Texts of the title and the idle status line.
extern const char* const credit_name;

}  // namespace tessaro
