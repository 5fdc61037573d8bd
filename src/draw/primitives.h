// The program's own drawing vocabulary on top of the device: XOR rubber
// bands, filled shapes in a given colour, bevelled frames, embossed text.
#pragma once

#include <cstdint>

namespace tessaro {

void setupgraph();
void resetviewport();

void invertpixel(int x, int y);
void invertline(int x1, int y1, int x2, int y2);
void invertquadangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
void invertrectangle(int x1, int y1, int x2, int y2);
void inverteli(int cx, int cy, int rx, int ry);

void fillbox(int x1, int y1, int x2, int y2, int color);
void filleli(int cx, int cy, int rx, int ry, int color);
void filltriangle(int x1, int y1, int x2, int y2, int x3, int y3, int color);
void fillquadangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int color);

void field3d(int x1, int y1, int x2, int y2, int width, int sunken, int light, int dark);
void fillfield3d(int x1, int y1, int x2, int y2, int inset, int color);
void text3d(int x, int y, int face, int light, int dark, const char* text);
void grprinti(int x, int y, int value);

int getcharYdist(int font, int size);

}  // namespace tessaro
