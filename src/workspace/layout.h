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

// What ChkIcons returns: 0 for no press, kIconTool + t for a left press on
// toolbar icon t (1..11 the painting tools, then the three commands),
// kIconSwatch + k for one on colour swatch k (0..15); a right press adds
// kIconRight.
inline constexpr int kIconTool = 9;
inline constexpr int kIconSwatch = 30;
inline constexpr int kIconRight = 100;
inline constexpr int kToolGrab = 11;  // the last painting tool
inline constexpr int kCommandClear = 12;
inline constexpr int kCommandLoad = 13;
inline constexpr int kCommandOkay = 14;
int ChkIcons();

// Where a press toggles ROUND/LINEAR: the pointer strictly between these.
inline constexpr int kRoundLinearLeft = 576;
inline constexpr int kRoundLinearRight = 640;
inline constexpr int kRoundLinearTop = 469;
inline constexpr int kRoundLinearBottom = 480;

// Texts of the title and the idle status line.
extern const char* const credit_name;

}  // namespace tessaro
