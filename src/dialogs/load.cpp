// LOAD IMAGE: the dialog, the header checks and painting the levels.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/input_file.h"
#include "dialogs/depth_dialogs.h"
#include "dialogs/file_dialog_ui.h"
#include "dialogs/png_fallback.h"
#include "dialogs/scene_fallback.h"
#include "draw/primitives.h"
#include "formats/png_signature.h"
#include "formats/targa_level_reader.h"
#include "geometry/geometry.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "tools/input.h"
#include "workspace/globals.h"
#include "workspace/layout.h"
#include "workspace/palette.h"
#include "workspace/picture_file.h"
#include "workspace/window.h"

namespace tessaro {

using formats::kTgaTypeTrueColor;
using formats::tga_fit_box;
using formats::tga_one_to_one;
using formats::tga_pair_supported;
using formats::tga_read_header;
using formats::tga_read_levels;
using formats::tga_skip_extras;
using formats::TgaHeader;
using formats::TgaPlacement;

namespace {

// How a file opened, as the dialog tells its refusals apart.
enum class InputOpen { kOk, kCannotOpen, kNotRegular };

// Never waits: a FIFO or device is refused instead of blocking for ever.
// On kCannotOpen errno says why.
InputOpen open_input_file(const std::string& path, std::FILE*& in) {
  auto file = base::open_input_file(path);
  in = nullptr;
  if (file) {
    in = file->stream.release();
    return InputOpen::kOk;
  }
  if (file.error().code() == base::kNotRegularFile) return InputOpen::kNotRegular;
  errno = file.error().code();
  return InputOpen::kCannotOpen;
}

// Levels of the area being loaded into (the drawing area at most); -1
// marks pixels the picture does not cover, which keep their old level.
std::int8_t loadlevels[geometry::kAreaWidth * geometry::kAreaHeight];

void endload(std::FILE* in) {
  std::fclose(in);
  Mshow();
  resetviewport();
  resetstatus();
}

void refuse(std::FILE* in, const char* message) {
  iostat(message);
  std::fclose(in);
  closewindow();
  Mshow();
  resetstatus();
}

// What a load painted: how many pixels, and how many of the header's rows
// the file does not hold in full (they read as level 0).
struct Painted {
  long pixels = 0;
  long missing_rows = 0;
};

// The header's rows past the end of the file, from where its pixels start.
long missingrows(std::FILE* in, const TgaHeader& h) {
  struct stat st {};
  const long start = std::ftell(in);
  if (h.width == 0 || h.height == 0 || start < 0 || fstat(fileno(in), &st) != 0) return 0;
  const long row = static_cast<long>(h.width) * (h.image_type == kTgaTypeTrueColor ? 3 : 1);
  const long rows = std::max(0L, static_cast<long>(st.st_size) - start) / row;
  return std::max(0L, static_cast<long>(h.height) - rows);
}

// Reads the pixels into a width x height area at the viewport's origin and
// paints the pixels the picture covers.
Painted paintlevels(std::FILE* in, const TgaHeader& h, const TgaPlacement& place, int width, int height) {
  const int cells = width * height;
  for (int i = 0; i < cells; ++i) loadlevels[i] = -1;
  tga_skip_extras(in, h);
  Painted painted;
  painted.missing_rows = missingrows(in, h);
  tga_read_levels(in, h, place, loadlevels, width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int level = loadlevels[y * width + x];  // NOLINT(bugprone-signed-char-misuse): -1 is no pixel
      if (level >= 0) {
        putpixel(x, y, color[level]);
        ++painted.pixels;
      }
    }
  return painted;
}

// The rubber band selection of the box. False when ESC cancelled it.
bool selectbox(int& x1, int& y1, int& x2, int& y2) {
  while (!(M_buttonstatus & 1))
    if (kbhit() && getch() == 27) return false;

  const int ax = M_xpos;
  const int ay = M_ypos;
  int mx = ax;
  int my = ay;
  // The box follows the pointer while the left button is held.
  PointerMark mark;
  const BandAt box = [ax, ay](int x, int y) { invertrectangle(ax, y, x, ay); };
  bool cancel = false;
  while ((M_buttonstatus & 1) && !cancel) {
    if (followpointer(mark, 1, true, box)) cancel = true;
    mx = mark.x;
    my = mark.y;
  }
  Mhide();
  if (mark.drawn()) box(mark.x, mark.y);
  if (cancel) {
    Mshow();
    while (M_buttonstatus & 1) {
    }
    return false;
  }
  x1 = ax < mx ? ax : mx;
  x2 = ax < mx ? mx : ax;
  y1 = ay < my ? ay : my;
  y2 = ay < my ? my : ay;
  return true;
}

// The file is a PNG file (its first bytes say so); the stream is back at
// its start.
bool startsaspng(std::FILE* in) {
  unsigned char b[8];
  const bool png = formats::starts_as_png(b, std::fread(b, 1, sizeof b, in));
  std::rewind(in);
  return png;
}

// How a file came to be loaded: LOAD IMAGE's dialog, or one of the ways in
// without it (a file dropped on the window or opened on the page), which
// need no pause to read the picture's line and say when the file is short.
enum class LoadWay { kDialog, kDialogInBox, kDropped };

// The rest of LOAD IMAGE once the file is open (or could not be): the
// messages, the header checks, the box and the painting, in the open
// window. `name` is the file's name for the window title.
void loadopened(std::FILE* in, InputOpen opened, LoadWay way, const std::string& name);

DropOutcome drops;

// A drop's outcome is noted as soon as it is known, before a refusal
// waits for its key.
void noteoutcome(LoadWay way, bool loaded, const std::string& message) {
  if (way != LoadWay::kDropped) return;
  ++drops.handled;
  drops.loaded = loaded;
  drops.message = message;
}

}  // namespace

void loadimage() {
  openwindow("LOAD TARGA IMAGE");
  showstatus("Enter name of image to be loaded.");
  Mhide();
  setcolor(8);
  outtextxy(276, 215, "Image name:");
  outtextxy(232, 225, "( .TGA will be added )");
  outtextxy(262, 275, "LOAD IN BOX:");
  setcolor(15);
  outtextxy(366, 275, loadinbox ? "YES" : "NO");
  if (enterfname()) {
    closewindow();
    Mshow();
    resetstatus();
    return;
  }
  setcolor(15);
  showfname();
  showstatus("Press [Y], [N] or [RETURN] to select or [ESC] to abbort");
  setcolor(10);
  for (;;) {
    fillbox(366, 275, 390, 283, 2);
    outtextxy(366, 275, loadinbox ? "YES" : "NO ");
    const int key = std::toupper(getch());
    if (key == 13) break;
    if (key == 'Y') loadinbox = 1;
    if (key == 'N') loadinbox = 0;
    if (key == 27) {
      closewindow();
      Mshow();
      resetstatus();
      return;
    }
  }

  const std::string path = tgahostpath();
  std::string name = std::string(fname) + ".TGA";
  // Never waits: a FIFO or device is refused instead of blocking for ever.
  std::FILE* in = nullptr;
  InputOpen opened = open_input_file(path, in);
  if (opened == InputOpen::kCannotOpen && errno == ENOENT) {
    in = open_png_as_targa(pnghostpath());  // NAME.PNG then
    if (in != nullptr) {
      opened = InputOpen::kOk;
      name = std::string(fname) + ".PNG";
    }
  }
  loadopened(in, opened, loadinbox != 0 ? LoadWay::kDialogInBox : LoadWay::kDialog, name);
}

void loaddropped(const std::string& path) {
  openwindow("LOAD TARGA IMAGE");
  Mhide();
  std::FILE* in = nullptr;
  std::string why;  // a model or depth pass that could not be made a picture
  InputOpen opened = open_input_file(path, in);
  if (opened == InputOpen::kOk && is_scene_file(path)) {
    std::fclose(in);
    in = open_scene_as_targa(path, why);
    if (in == nullptr) opened = InputOpen::kCannotOpen;
  } else if (opened == InputOpen::kOk && startsaspng(in)) {
    std::fclose(in);
    in = open_png_as_targa(path);
    if (in == nullptr) opened = InputOpen::kCannotOpen;
  }
  const std::size_t slash = path.find_last_of('/');
  loadopened(in, opened, LoadWay::kDropped, slash == std::string::npos ? path : path.substr(slash + 1));
  if (!why.empty()) showstatus(why.c_str());
}

const DropOutcome& lastdrop() {
  return drops;
}

namespace {

void loadopened(std::FILE* in, InputOpen opened, LoadWay way, const std::string& name) {
  const bool inbox = way == LoadWay::kDialogInBox;
  progresspanel(285, "Loading...", 281);
  showstatus("One moment, please...");
  if (opened != InputOpen::kOk) {
    const char* message = opened == InputOpen::kNotRegular ? kMsgNotRegularFile : kMsgCantOpen;
    noteoutcome(way, false, message);
    iostat(message);
    closewindow();
    Mshow();
    resetstatus();
    return;
  }

  const TgaHeader h = tga_read_header(in);
  if (!tga_pair_supported(h)) {
    noteoutcome(way, false, kMsgTypeMismatch);
    refuse(in, kMsgTypeMismatch);
    return;
  }
  // A box could not be fitted to a picture without pixels; loaded 1:1 it
  // simply paints nothing.
  if (inbox && (h.width == 0 || h.height == 0)) {
    refuse(in, kMsgNoPixels);
    return;
  }
  char line[64];
  std::snprintf(line, sizeof line, "%i x %i %s IMAGE", h.width, h.height,
                h.image_type == kTgaTypeTrueColor ? "24-BIT-COLOR" : "8-BIT-GRAYSCALE");
  text3d(320 - textwidth(line) / 2, 261, 10, 3, 1, line);
  if (way != LoadWay::kDropped) delay(1000);
  Mshow();
  closewindow();

  if (!inbox) {
    showstatus("Loading...");
    setviewport(geometry::kAreaLeft, geometry::kAreaTop, geometry::kAreaRight, geometry::kAreaBottom, 1);
    Mhide();
    const Painted painted = paintlevels(in, h, tga_one_to_one(), geometry::kAreaWidth, geometry::kAreaHeight);
    endload(in);
    // A picture that covers nothing of the area has not replaced the picture.
    if (painted.pixels > 0) picturefile(name.c_str(), true);
    std::string said = painted.pixels > 0 ? line : kMsgNoPixels;
    if (way == LoadWay::kDropped && painted.missing_rows > 0) {
      char missing[80];
      std::snprintf(missing, sizeof missing, "the file is shorter than its header: %ld rows missing",
                    painted.missing_rows);
      showstatus(missing);
      said += std::string("; ") + missing;
    }
    noteoutcome(way, painted.pixels > 0, said);
    return;
  }

  showstatus("Select range to load picture in.");
  setmouselimit(geometry::kAreaLeft, geometry::kAreaTop, geometry::kAreaRight, geometry::kAreaBottom);
  int x1, y1, x2, y2;
  if (!selectbox(x1, y1, x2, y2)) {
    resetmouselimit();
    resetstatus();
    std::fclose(in);
    return;
  }
  resetmouselimit();
  showstatus("Loading...");
  setviewport(x1, y1, x2, y2, 1);
  paintlevels(in, h, tga_fit_box(x2 - x1, y2 - y1, h.width, h.height), x2 - x1 + 1, y2 - y1 + 1);
  endload(in);
  picturefile(name.c_str(), false);
}

}  // namespace

}  // namespace tessaro
