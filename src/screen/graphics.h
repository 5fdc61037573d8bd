// The graphics device: a 640x480 framebuffer of 16 palette indices with the
// flat call surface of the old graphics interface that the program was
// written against. The program draws and reads the picture only through
// these calls; the host layer presents the framebuffer (see framebuffer.h).
#pragma once

#include <cstdint>

// ---- drivers, modes, results
enum { DETECT = 0, VGA = 9 };
enum { VGAHI = 2 };
enum {
  grOk = 0,
  grNoInitGraph = -1,
  grNotDetected = -2,
  grFileNotFound = -3,
  grInvalidDriver = -4,
  grNoLoadMem = -5,
  grInvalidMode = -10,
  grError = -11,
  grInvalidFont = -11,
  grInvalidFontNum = -14,
};

// ---- fonts (numbers as the program uses them)
enum {
  DEFAULT_FONT = 0,
  TRIPLEX_FONT = 1,
  SMALL_FONT = 2,
  SANS_SERIF_FONT = 3,
  GOTHIC_FONT = 4,
  SCRIPT_FONT = 5,
  SIMPLEX_FONT = 6,
  TRIPLEX_SCR_FONT = 7,
  COMPLEX_FONT = 8,
  EUROPEAN_FONT = 9,
  BOLD_FONT = 10,
};
enum { HORIZ_DIR = 0 };

// ---- fill patterns, write modes, putimage operations
enum { EMPTY_FILL = 0, SOLID_FILL = 1, LTSLASH_FILL = 4 };
enum { COPY_PUT = 0, XOR_PUT = 1 };

// Built-in driver and stroked fonts. Registering them is what makes
// initgraph and settextstyle work; nothing is ever loaded from disk.
struct BgiDriver;
struct BgiFont;
extern const BgiDriver VGA_driver;
// The stroked font with number 1..10 (TRIPLEX_FONT..BOLD_FONT).
const BgiFont& builtin_font(int font);
int registerbgidriver(const BgiDriver& driver);  // driver number, or < 0
int registerfarbgifont(const BgiFont& font);     // font number, or < 0

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();  // last error, then resets to grOk
void closegraph();
int getmaxx();
int getmaxy();
int getmaxcolor();

// ---- state
void setcolor(int color);
int getcolor();
void setfillstyle(int pattern, int color);
void setwritemode(int mode);
void settextstyle(int font, int direction, int charsize);

struct viewporttype {
  int left, top, right, bottom;
  int clip;
};
void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(viewporttype* vp);

// ---- palette: palette index -> colour register -> 6-bit RGB
struct palettetype {
  unsigned char size;
  signed char colors[16];
};
void getpalette(palettetype* palette);
void setrgbpalette(int colornum, int red, int green, int blue);

// ---- pixels and lines (viewport-relative, clipped)
void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);  // 0 outside the viewport or screen
void line(int x1, int y1, int x2, int y2);
void moveto(int x, int y);
void lineto(int x, int y);
void rectangle(int left, int top, int right, int bottom);
void drawpoly(int numpoints, const int* polypoints);  // x,y pairs, open

// ---- fills
void bar(int left, int top, int right, int bottom);
void fillpoly(int numpoints, const int* polypoints);
void fillellipse(int x, int y, int xradius, int yradius);
void pieslice(int x, int y, int stangle, int endangle, int radius);
void floodfill(int x, int y, int border);

// ---- text
void outtextxy(int x, int y, const char* textstring);
int textwidth(const char* textstring);
int textheight(const char* textstring);

// ---- image blocks
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

// ---- keyboard (polls the host; extended keys arrive as 0, then the scan code)
int kbhit();
int getch();

// ---- time
void delay(unsigned milliseconds);
