// Text output of the graphics device: the 8x8 bitmap font 0 and the ten
// stroked fonts compiled in from the Hershey data (stroked_fonts.inc, made by
// src/fonts/hershey_gen.cpp at build time).
//
// Every glyph is turned once per font and size into a list of pixel offsets
// from the text's top-left corner; drawing a character is then one pass over
// that list, clipped to the viewport once per glyph, in copy mode whatever
// the write mode. The text tool draws each character hundreds of times, so
// this matters.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "screen/device_state.h"
#include "screen/font8x8.h"
#include "screen/graphics.h"
#include "screen/raster.h"
#include "screen/text_metrics.h"
#include "stroked_fonts.inc"

// A registrable font: the number it is registered under.
struct BgiFont {
  int number;
};

namespace screen {
namespace {

constexpr int kFontCount = 11;  // 0 = bitmap, 1..10 stroked
constexpr int kSizeCount = 11;  // 0..10

static_assert(stroked_fonts::kFaceCount == kFontCount - 1, "one Hershey face per stroked font");

// Index 0 stands for "no such font" and is refused by registerfarbgifont.
constexpr std::array<BgiFont, kFontCount> kBuiltinFonts = {
    {{-1}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}}};

struct Pixel {
  std::int16_t dx, dy;
  bool operator<(const Pixel& o) const { return dy != o.dy ? dy < o.dy : dx < o.dx; }
  bool operator==(const Pixel& o) const = default;
};

struct RenderedGlyph {
  std::vector<Pixel> pixels;  // sorted, no duplicates
  int advance = 0;
  int left = 0, top = 0, right = -1, bottom = -1;  // extent of the pixels
};

struct RenderedFace {
  std::array<RenderedGlyph, 256> glyphs;
  int height = 0;
};

// Rounds n / d to the nearest integer, halves upward; d > 0.
constexpr long round_div(long n, long d) {
  const long t = 2 * n + d, q = t / (2 * d);
  return (t % (2 * d) != 0 && t < 0) ? q - 1 : q;
}

void add_line(std::vector<Pixel>& out, int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    out.push_back({static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1)});
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void finish(RenderedGlyph& g) {
  std::sort(g.pixels.begin(), g.pixels.end());
  g.pixels.erase(std::unique(g.pixels.begin(), g.pixels.end()), g.pixels.end());
  g.pixels.shrink_to_fit();
  if (g.pixels.empty()) return;
  g.left = g.right = g.pixels.front().dx;
  g.top = g.pixels.front().dy;
  g.bottom = g.pixels.back().dy;
  for (const Pixel& p : g.pixels) {
    g.left = std::min<int>(g.left, p.dx);
    g.right = std::max<int>(g.right, p.dx);
  }
}

// Draws a glyph with its top-left corner at absolute (x, y). A glyph wholly
// inside the clip rectangle, the usual case, skips the per-pixel test.
void draw_glyph(const RenderedGlyph& g, long long x, long long y, const ClipRect& clip, int color) {
  if (g.pixels.empty()) return;
  const long long l = x + g.left, t = y + g.top, r = x + g.right, b = y + g.bottom;
  if (r < clip.left || l > clip.right || b < clip.top || t > clip.bottom) return;
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  if (l >= clip.left && r <= clip.right && t >= clip.top && b <= clip.bottom) {
    for (const Pixel& p : g.pixels) store(ix + p.dx, iy + p.dy, color);
    return;
  }
  for (const Pixel& p : g.pixels)
    if (clip.contains(x + p.dx, y + p.dy))
      store(static_cast<int>(x + p.dx), static_cast<int>(y + p.dy), color);
}

std::unique_ptr<RenderedFace> render_bitmap(int size) {
  auto face = std::make_unique<RenderedFace>();
  face->height = 8 * size;
  for (int code = 0; code < 256; ++code) {
    RenderedGlyph& g = face->glyphs[code];
    g.advance = 8 * size;
    const Glyph8x8& bits = font8x8_glyph(static_cast<unsigned char>(code));
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (bits[row] & (0x80 >> col))
          for (int j = 0; j < size; ++j)
            for (int i = 0; i < size; ++i)
              g.pixels.push_back(
                  {static_cast<std::int16_t>(col * size + i), static_cast<std::int16_t>(row * size + j)});
    finish(g);
  }
  return face;
}

std::unique_ptr<RenderedFace> render_stroked(int font, int size) {
  const StrokedMetrics& m = kStrokedMetrics[font];
  const SizeRatio& r = kSizeRatios[size];
  // Pixels per font unit = (num / den) * (p / q); the cap line (font y -12)
  // lies cap_offset * p / q pixels below the text's top.
  const long num = static_cast<long>(m.scale_num) * r.num, den = static_cast<long>(m.scale_den) * r.den;
  auto px = [&](int fx) { return static_cast<int>(round_div(fx * num, den)); };
  auto py = [&](int fy) {
    return static_cast<int>(round_div(
        (static_cast<long>(fy + 12) * m.scale_num + static_cast<long>(m.cap_offset) * m.scale_den) * r.num,
        den));
  };

  const stroked_fonts::Face& source = stroked_fonts::kFaces[font - 1];
  auto face = std::make_unique<RenderedFace>();
  face->height = py(source.max_y) + 1;  // down to the lowest ink row
  const auto& glyphs = stroked_fonts::kGlyphs[font - 1];
  for (int code = 0; code < 256; ++code) {
    // Bytes without a glyph of their own are blanks as wide as a space.
    const bool known = code >= stroked_fonts::kFirstCode && code <= stroked_fonts::kLastCode;
    const stroked_fonts::Glyph& src = glyphs[known ? code - stroked_fonts::kFirstCode : 0];
    RenderedGlyph& g = face->glyphs[code];
    g.advance = px(src.right - src.left);
    if (!known) continue;
    bool pen_down = false;
    int lx = 0, ly = 0;
    for (int i = 0; i < src.count; ++i) {
      // The points are signed offsets from the character's origin.
      const int fx = stroked_fonts::kPoints[src.first + 2 * i];      // NOLINT(bugprone-signed-char-misuse)
      const int fy = stroked_fonts::kPoints[src.first + 2 * i + 1];  // NOLINT(bugprone-signed-char-misuse)
      if (fx == stroked_fonts::kPenUp) {
        pen_down = false;
        continue;
      }
      const int x = px(fx - src.left), y = py(fy);
      if (pen_down)
        add_line(g.pixels, lx, ly, x, y);
      else
        g.pixels.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
      lx = x;
      ly = y;
      pen_down = true;
    }
    finish(g);
  }
  return face;
}

// The size a request stands for: size 0 is 8x8 cells for the bitmap font
// and the default size 4 for the stroked ones.
int effective_size(int font, int size) {
  if (size <= 0) return font == DEFAULT_FONT ? 1 : 4;
  return std::min(size, kSizeCount - 1);
}

const RenderedFace& current_face() {
  static std::array<std::unique_ptr<RenderedFace>, kFontCount * kSizeCount> cache;
  const DeviceState& st = state();
  const int font = (st.text_font > 0 && st.text_font < kFontCount) ? st.text_font : DEFAULT_FONT;
  const int size = effective_size(font, st.text_size);
  std::unique_ptr<RenderedFace>& slot = cache[font * kSizeCount + size];
  if (!slot) slot = font == DEFAULT_FONT ? render_bitmap(size) : render_stroked(font, size);
  return *slot;
}

}  // namespace
}  // namespace screen

const BgiFont& builtin_font(int font) {
  if (font < 1 || font >= screen::kFontCount) return screen::kBuiltinFonts[0];
  return screen::kBuiltinFonts[font];
}

int registerfarbgifont(const BgiFont& font) {
  screen::DeviceState& st = screen::state();
  if (font.number < 1 || font.number >= screen::kFontCount) {
    st.result = grInvalidFontNum;
    return grInvalidFontNum;
  }
  st.font_registered[font.number] = true;
  return font.number;
}

void settextstyle(int font, int direction, int charsize) {
  screen::DeviceState& st = screen::state();
  if (font < 0 || font >= screen::kFontCount) {
    st.result = grInvalidFontNum;
    font = DEFAULT_FONT;
  } else if (font != DEFAULT_FONT && !st.font_registered[font]) {
    st.result = grInvalidFont;
    font = DEFAULT_FONT;
  }
  st.text_font = font;
  st.text_dir = direction;
  st.text_size = std::clamp(charsize, 0, screen::kSizeCount - 1);
}

void outtextxy(int x, int y, const char* textstring) {
  if (!textstring) return;
  const screen::RenderedFace& face = screen::current_face();
  const int color = screen::state().color;
  const screen::ClipRect clip = screen::clip_rect();
  // Absolute coordinates in 64 bits: wild arguments cannot overflow.
  long long ax = screen::abs_x(x);
  const long long ay = screen::abs_y(y);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(textstring); *p; ++p) {
    const screen::RenderedGlyph& g = face.glyphs[*p];
    screen::draw_glyph(g, ax, ay, clip, color);
    ax += g.advance;
  }
}

int textwidth(const char* textstring) {
  if (!textstring) return 0;
  const screen::RenderedFace& face = screen::current_face();
  int w = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(textstring); *p; ++p)
    w += face.glyphs[*p].advance;
  return w;
}

int textheight(const char*) {
  return screen::current_face().height;
}
