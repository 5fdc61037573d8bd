// Tool dispatch, tool names and options, and the tool entries.
#pragma once

#include <cstdint>

namespace tessaro {

extern const char* const toolname[14];  // index = tool number - 1
extern const char* const fontname[11];  // index = font number
inline constexpr int kToolSettingsWords = 64;
extern std::int16_t toolsettings[kToolSettingsWords];  // word = 3 * tool + option
void inittoolsettings();                               // start values
// AREA-FILL's option word: 1 (the start value) fills up to the fill level,
// as the fill always did; 0 fills the clicked level only.
inline constexpr int kFillUpToLevel = 3 * 7;

void Draw(int foreground, int background, int tool);

void Box(int foreground, int background);
void Box3d(int foreground, int background);
void Eli(int foreground, int background);
void Eli3d(int foreground, int background);
void Poly(int foreground, int background);
void Poly3d(int foreground, int background);
void Fill(int foreground, int background);
void Cyl(int foreground, int background);
void Freehanddraw(int foreground, int background);
void Textdraw(int foreground, int background);
void Grab(int background);

extern std::int16_t imageXlength;
extern std::int16_t imageYlength;

void adjustpaintingtool(int tool);
void selectcyl(std::int16_t& parallel);
void selectfill(std::int16_t& uptolevel);
void selectdraw(std::int16_t& size, std::int16_t& rectangular);
void selecttext(std::int16_t& size, std::int16_t& font, std::int16_t& thickness);

}  // namespace tessaro
