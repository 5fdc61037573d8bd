// Device state, start and end of graphics mode, drawing state, viewport
// and palette registers.
#include <algorithm>

#include "geometry/geometry.h"
#include "host/frame.h"
#include "host/host.h"
#include "screen/device_state.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/raster.h"

struct BgiDriver {
  int id;
};
// registerbgidriver recognises this object by its address, so a copy holding the same id is
// refused.
const BgiDriver VGA_driver{VGA};

namespace screen {

namespace {

// VGA 16-colour mode shows palette index i through colour register
// kDefaultPalette[i]: the EGA mapping.
constexpr std::array<std::int8_t, 16> kDefaultPalette{0,  1,  2,  3,  4,  5,  20, 7,
                                                      56, 57, 58, 59, 60, 61, 62, 63};

// The EGA 64-colour palette in the first 64 colour registers: bits 2,1,0
// are red, green, blue at two thirds, bits 5,4,3 add one third each.
std::array<std::array<std::uint8_t, 3>, 256> default_dac() {
  std::array<std::array<std::uint8_t, 3>, 256> dac{};
  for (int reg = 0; reg < 64; ++reg) {
    // Register 20 has bits 4 and 2 set: red gets 42 from bit 2, green 21 from bit 4, blue 0. Both
    // bits together give 63, the 6-bit maximum. Registers from 64 up stay black.
    auto component = [reg](int strong_bit, int weak_bit) {
      return static_cast<std::uint8_t>(((reg >> strong_bit) & 1) * 42 + ((reg >> weak_bit) & 1) * 21);
    };
    dac[reg] = {component(2, 5), component(1, 4), component(0, 3)};
  }
  return dac;
}

DeviceState make_initial_state() {
  DeviceState s;
  s.palette = kDefaultPalette;
  s.dac = default_dac();
  return s;
}

}  // namespace

// Built on the first call, with palette and colour registers already set, so visible_colors gives
// the default colours even before initgraph.
DeviceState& state() {
  static DeviceState s = make_initial_state();
  return s;
}

// Edges are inclusive. With viewport clipping off the limit is the whole screen, so drawing can
// leave the viewport but not the framebuffer.
ClipRect clip_rect() {
  const DeviceState& s = state();
  ClipRect r{0, 0, geometry::kScreenWidth - 1, geometry::kScreenHeight - 1};
  if (s.vp_clip) {
    r.left = std::max(r.left, s.vp_left);
    r.top = std::max(r.top, s.vp_top);
    r.right = std::min(r.right, s.vp_right);
    r.bottom = std::min(r.bottom, s.vp_bottom);
  }
  return r;
}

// The clip test is made on the wide coordinates; narrowing to int comes after it, when they are
// known to lie on the screen.
void plot(int x, int y, int color) {
  const long long ax = abs_x(x), ay = abs_y(y);
  if (clip_rect().contains(ax, ay)) store(static_cast<int>(ax), static_cast<int>(ay), color);
}

const std::uint8_t* pixels() {
  return state().fb.data();
}

// Goes up when the picture may look different: initgraph raises it after clearing the pixels,
// setrgbpalette when a register really changes.
std::uint64_t generation() {
  return state().generation;
}

std::array<Rgb8, 16> visible_colors() {
  const DeviceState& s = state();
  std::array<Rgb8, 16> out{};
  for (int i = 0; i < 16; ++i) {
    const auto& rgb = s.dac[static_cast<std::uint8_t>(s.palette[i])];
    // 6-bit register values widened so that 63 becomes 255.
    auto widen = [](std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); };
    // The top two bits are repeated at the bottom: 42 becomes 168 + 2 = 170, and 21 becomes 84 + 1
    // = 85.
    out[i] = {widen(rgb[0]), widen(rgb[1]), widen(rgb[2])};
  }
  return out;
}

// Holds the functions rather than their results, so each call through it reads the current device
// state. initgraph hands out its address, hence the static lifetime.
const host::Frame kDeviceFrame{pixels, generation, visible_colors};

}  // namespace screen

using screen::state;

// Must come before initgraph, which reports grInvalidDriver while the flag is unset. An error here
// is only returned, not stored for graphresult.
int registerbgidriver(const BgiDriver& driver) {
  if (&driver != &VGA_driver) return grInvalidDriver;
  state().driver_registered = true;
  return VGA;
}

// A null driver or mode pointer stands for VGA or VGAHI. Errors go both to graphresult and, when
// given, to *graphdriver.
void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver: drivers are built in*/) {
  screen::DeviceState& s = state();
  int driver = graphdriver ? *graphdriver : VGA;
  int mode = graphmode ? *graphmode : VGAHI;
  if (driver == DETECT) {
    driver = VGA;
    mode = VGAHI;
  }
  int result = grOk;
  if (driver != VGA || !s.driver_registered)
    result = grInvalidDriver;
  else if (mode != VGAHI)
    result = grInvalidMode;
  // Refused before anything is reset, so the pixels and drawing state of an earlier session
  // survive.
  if (result != grOk) {
    s.result = result;
    if (graphdriver) *graphdriver = result;
    return;
  }
  if (graphdriver) *graphdriver = driver;
  if (graphmode) *graphmode = mode;

  // Pixels and drawing state return to their defaults before the host is given the frame, so it
  // starts from a cleared screen.
  s.fb.fill(0);
  ++s.generation;
  s.color = 15;
  s.fill_pattern = SOLID_FILL;
  s.fill_color = 15;
  s.write_mode = COPY_PUT;
  s.text_font = DEFAULT_FONT;
  s.text_dir = HORIZ_DIR;
  s.text_size = 1;
  s.cp_x = s.cp_y = 0;
  s.vp_left = 0;
  s.vp_top = 0;
  s.vp_right = geometry::kScreenWidth - 1;
  s.vp_bottom = geometry::kScreenHeight - 1;
  s.vp_clip = 1;
  s.palette = screen::kDefaultPalette;
  s.dac = screen::default_dac();
  // The host shows the screen now; without a display there is no graphics mode.
  host::install_frame(&screen::kDeviceFrame);
  // On this failure the drawing state has already been reset, but open is not set here.
  if (!host::graphics_opened()) {
    s.result = grNotDetected;
    if (graphdriver) *graphdriver = grNotDetected;
    return;
  }
  s.open = true;
  s.result = grOk;
}

// Reading the result clears it: a second call in a row returns grOk.
int graphresult() {
  const int r = state().result;
  state().result = grOk;
  return r;
}

// Does nothing unless graphics mode is open, so a repeated call does not notify the host twice.
// Pixels and drawing state are kept.
void closegraph() {
  if (!state().open) return;
  state().open = false;
  host::graphics_closed();
}

int getmaxx() {
  return geometry::kScreenWidth - 1;
}
int getmaxy() {
  return geometry::kScreenHeight - 1;
}
int getmaxcolor() {
  return 15;
}

// Keeps the low four bits, so 17 becomes 1 and the colour stays a valid index into the 16 palette
// entries.
void setcolor(int color) {
  state().color = color & 0x0F;
}
int getcolor() {
  return state().color;
}

// The pattern is stored unchecked; the fill code draws numbers it does not single out as solid.
void setfillstyle(int pattern, int color) {
  state().fill_pattern = pattern;
  state().fill_color = color & 0x0F;
}

void setwritemode(int mode) {
  state().write_mode = (mode == XOR_PUT) ? XOR_PUT : COPY_PUT;
}

void setviewport(int left, int top, int right, int bottom, int clip) {
  screen::DeviceState& s = state();
  // A viewport must lie on the screen with its corners in order; anything
  // else is refused and the old viewport stays.
  if (left < 0 || top < 0 || right >= geometry::kScreenWidth || bottom >= geometry::kScreenHeight ||
      left > right || top > bottom) {
    // The error waits for graphresult; a later valid call does not clear it.
    s.result = grError;
    return;
  }
  s.vp_left = left;
  s.vp_top = top;
  s.vp_right = right;
  s.vp_bottom = bottom;
  s.vp_clip = clip ? 1 : 0;
  // The current position is relative to the viewport, so it restarts at the new top left corner.
  s.cp_x = s.cp_y = 0;
}

void getviewsettings(viewporttype* vp) {
  if (!vp) return;
  const screen::DeviceState& s = state();
  *vp = {s.vp_left, s.vp_top, s.vp_right, s.vp_bottom, s.vp_clip};
}

void getpalette(palettetype* palette) {
  if (!palette) return;
  palette->size = 16;
  std::copy(state().palette.begin(), state().palette.end(), palette->colors);
}

// colornum is a colour register, not a palette index: under the default palette, index 8 is
// changed through register 56.
void setrgbpalette(int colornum, int red, int green, int blue) {
  if (colornum < 0 || colornum > 255) return;
  auto& reg = state().dac[static_cast<std::size_t>(colornum)];
  // Components wrap at 64 rather than saturate: 63 stays 63, 64 becomes 0.
  const std::array<std::uint8_t, 3> v{static_cast<std::uint8_t>(red & 63),
                                      static_cast<std::uint8_t>(green & 63),
                                      static_cast<std::uint8_t>(blue & 63)};
  // Writing the same values again leaves the generation alone.
  if (reg != v) {
    reg = v;
    ++state().generation;
  }
}
