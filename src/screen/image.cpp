// Image blocks. A block is a 4-byte header, the width - 1 and the height - 1
// as little-endian 16-bit values, followed by the rows top to bottom, two
// pixels per byte, the left pixel in the high nibble, each row padded to a
// whole byte. A 301x161 block takes 24315 bytes, 572x81 takes 23170 and
// 572x60 takes 17164, so the program's buffers hold them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "geometry/geometry.h"
#include "screen/device_state.h"
#include "screen/graphics.h"
#include "screen/raster.h"

namespace {

constexpr long long kHeader = 4;
constexpr long long kMaxSide = 65536;  // what the 16-bit header can describe

long long row_bytes(long long width) {
  return (width + 1) / 2;
}

}  // namespace

// 0 for a rectangle the header cannot describe.
unsigned imagesize(int left, int top, int right, int bottom) {
  const long long w = std::llabs(static_cast<long long>(right) - left) + 1;
  const long long h = std::llabs(static_cast<long long>(bottom) - top) + 1;
  if (w > kMaxSide || h > kMaxSide) return 0;
  return static_cast<unsigned>(kHeader + row_bytes(w) * h);
}

// Reads like getpixel: pixels outside the screen, or outside the viewport
// while clipping is on, are stored as 0.
void getimage(int left, int top, int right, int bottom, void* bitmap) {
  if (!bitmap || imagesize(left, top, right, bottom) == 0) return;
  const int l = std::min(left, right), t = std::min(top, bottom);
  const long long w = static_cast<long long>(std::max(left, right)) - l + 1;
  const long long h = static_cast<long long>(std::max(top, bottom)) - t + 1;
  auto* out = static_cast<std::uint8_t*>(bitmap);
  out[0] = static_cast<std::uint8_t>((w - 1) & 0xFF);
  out[1] = static_cast<std::uint8_t>(((w - 1) >> 8) & 0xFF);
  out[2] = static_cast<std::uint8_t>((h - 1) & 0xFF);
  out[3] = static_cast<std::uint8_t>(((h - 1) >> 8) & 0xFF);
  std::uint8_t* p = out + kHeader;
  const long long rb = row_bytes(w);
  std::fill(p, p + rb * h, 0);
  // Only the part inside the readable area (what getpixel would read) is
  // copied; the rest stays 0.
  const screen::ClipRect clip = screen::clip_rect();
  if (clip.empty()) return;
  const long long ax0 = screen::abs_x(l), ay0 = screen::abs_y(t);
  const long long y_first = std::max(0LL, clip.top - ay0), y_last = std::min(h - 1, clip.bottom - ay0);
  const long long x_first = std::max(0LL, clip.left - ax0), x_last = std::min(w - 1, clip.right - ax0);
  const std::uint8_t* fb = screen::state().fb.data();
  for (long long y = y_first; y <= y_last; ++y) {
    std::uint8_t* row = p + y * rb;
    const long long base =
        (ay0 + y) * geometry::kScreenWidth + ax0;  // index of the row's x = 0, maybe off screen
    for (long long x = x_first; x <= x_last; ++x) {
      const std::uint8_t v = fb[base + x] & 0x0F;
      row[x / 2] |= static_cast<std::uint8_t>((x & 1) ? v : v << 4);
    }
  }
}

// Writes the block with its top left at (left, top), clipped to the
// viewport and the screen. op: 0 copy, 1 XOR, 2 OR, 3 AND, 4 NOT (copy of
// the inverted pixels).
void putimage(int left, int top, const void* bitmap, int op) {
  if (!bitmap) return;
  const auto* in = static_cast<const std::uint8_t*>(bitmap);
  const long long w = (in[0] | (in[1] << 8)) + 1;
  const long long h = (in[2] | (in[3] << 8)) + 1;
  const screen::ClipRect clip = screen::clip_rect();
  if (clip.empty()) return;
  const long long ax0 = screen::abs_x(left), ay0 = screen::abs_y(top);
  const long long rb = row_bytes(w);
  const long long y_first = std::max(0LL, clip.top - ay0), y_last = std::min(h - 1, clip.bottom - ay0);
  const long long x_first = std::max(0LL, clip.left - ax0), x_last = std::min(w - 1, clip.right - ax0);
  screen::DeviceState& s = screen::state();
  bool changed = false;
  for (long long y = y_first; y <= y_last; ++y) {
    const std::uint8_t* row = in + kHeader + y * rb;
    std::uint8_t* dst = s.fb.data() + (ay0 + y) * geometry::kScreenWidth + ax0 + x_first;
    for (long long x = x_first; x <= x_last; ++x) {
      const int v = (x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
      const int old = dst[x - x_first];
      int nv = v;
      switch (op) {
        case XOR_PUT:
          nv = old ^ v;
          break;
        case 2:
          nv = old | v;
          break;  // OR
        case 3:
          nv = old & v;
          break;  // AND
        case 4:
          nv = ~v & 0x0F;
          break;  // NOT
        default:
          break;
      }
      changed |= old != nv;
      dst[x - x_first] = static_cast<std::uint8_t>(nv);
    }
  }
  if (changed) ++s.generation;
}
