#include "formats/targa_level_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace formats {

namespace {

int get_byte(std::FILE* in) {
  return std::getc(in);
}  // EOF is -1

struct Canvas {
  std::int8_t* cells;
  int width;
  int height;
};

void fill(const Canvas& cv, long x1, long y1, long x2, long y2, int level) {
  x1 = std::max(x1, 0L);
  y1 = std::max(y1, 0L);
  x2 = std::min(x2, static_cast<long>(cv.width) - 1);
  y2 = std::min(y2, static_cast<long>(cv.height) - 1);
  for (long y = y1; y <= y2; ++y) {
    std::int8_t* row = cv.cells + y * cv.width;
    for (long x = x1; x <= x2; ++x) row[x] = static_cast<std::int8_t>(level);
  }
}

// Column and row of a file pixel in the buffer. The product of a 16-bit
// index and a single-precision scale is exact in double.
long place_x(const TgaPlacement& p, long c) {
  return static_cast<long>(static_cast<double>(c) * static_cast<double>(p.xscale));
}
long place_y(const TgaPlacement& p, long r) {
  return static_cast<long>(static_cast<double>(r) * static_cast<double>(p.yscale));
}

bool exactly_one_to_one(const TgaPlacement& p) {
  return p.xscale == 1.0f && p.yscale == 1.0f && p.xstep == 0 && p.ystep == 0;
}

// The levels of `n` file pixels side by side, of which the first `got`
// bytes are there (a byte past them is -1, a pixel wholly past them level 0).
void decode_row(const std::uint8_t* bytes, long got, bool colour, long n, std::int8_t* out) {
  if (!colour) {
    const long present = std::min(got, n);
    // Block by block through a copy, which the compiler turns into vector
    // code: `out` may alias the bytes as far as it knows.
    constexpr long kBlock = 64;
    long c = 0;
    for (; c + kBlock <= present; c += kBlock) {
      std::uint8_t block[kBlock];
      std::memcpy(block, bytes + c, kBlock);
      for (std::uint8_t& b : block) b = static_cast<std::uint8_t>(tga_level(tga_grey_value(b)));
      std::memcpy(out + c, block, kBlock);
    }
    for (; c < present; ++c) out[c] = static_cast<std::int8_t>(tga_level(tga_grey_value(bytes[c])));
    if (present < n) std::memset(out + present, 0, static_cast<std::size_t>(n - present));
    return;
  }
  // Depth maps come in runs of one colour: the extended-precision mean is
  // worked out once per run.
  long key = -1;
  std::int8_t level = 0;
  for (long c = 0; c < n; ++c) {
    const long i = 3 * c;
    if (i + 3 <= got) {
      const long k = bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16;
      if (k != key) {
        key = k;
        level = static_cast<std::int8_t>(tga_level(tga_color_value(bytes[i], bytes[i + 1], bytes[i + 2])));
      }
      out[c] = level;
    } else if (i < got) {
      out[c] = static_cast<std::int8_t>(
          tga_level(tga_color_value(bytes[i], i + 1 < got ? static_cast<int>(bytes[i + 1]) : EOF, EOF)));
    } else {
      out[c] = 0;
    }
  }
}

}  // namespace

TgaHeader tga_read_header(std::FILE* in) {
  std::uint8_t bytes[kTgaHeaderSize];
  for (auto& b : bytes) b = static_cast<std::uint8_t>(get_byte(in) & 0xFF);
  return decode_tga_header(bytes);
}

void tga_skip_extras(std::FILE* in, const TgaHeader& h) {
  for (long n = tga_extra_bytes(h); n > 0; --n)
    if (get_byte(in) == EOF) return;
}

int tga_color_value(int b0, int b1, int b2) {
  // Each step is rounded to the 64-bit significand of long double; the
  // weights are the double values nearest to 1.1, 1.2 and 0.7.
  const long double blue = static_cast<long double>(b0) * static_cast<long double>(1.1);
  const long double green = static_cast<long double>(b1) * static_cast<long double>(1.2);
  const long double red = static_cast<long double>(b2) * static_cast<long double>(0.7);
  const long double sum = (blue + green) + red;
  return static_cast<int>(sum / 3.0L);
}

TgaPlacement tga_one_to_one() {
  return TgaPlacement{};
}

TgaPlacement tga_fit_box(int xspan, int yspan, int width, int height) {
  TgaPlacement p;
  p.xscale = static_cast<float>(xspan) / static_cast<float>(width);
  p.yscale = static_cast<float>(yspan) / static_cast<float>(height);
  p.xstep = static_cast<int>(static_cast<double>(p.xscale) + 1.5);
  p.ystep = static_cast<int>(static_cast<double>(p.yscale) + 1.5);
  return p;
}

namespace {

// The bytes left in a seekable stream from where it stands, or -1.
long long bytes_left(std::FILE* in) {
  const long here = std::ftell(in);
  if (here < 0 || std::fseek(in, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(in);
  if (std::fseek(in, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

// For each of `cells` buffer cells (rows or columns), the last file index
// in reading order whose block covers it; -1 where none does. `at(i)` is
// the first cell of index i's block, `step` how many more it covers.
template <typename At>
std::vector<long> last_cover(long count, int cells, int step, At at) {
  std::vector<long> last(static_cast<std::size_t>(cells), -1);
  for (long i = 0; i < count; ++i) {
    const long first = at(i);
    if (first >= cells) continue;
    const long stop = std::min(first + step, static_cast<long>(cells) - 1);
    for (long c = std::max(first, 0L); c <= stop; ++c) last[static_cast<std::size_t>(c)] = i;
  }
  return last;
}

std::vector<long> used(std::vector<long> last) {
  std::sort(last.begin(), last.end());
  last.erase(std::unique(last.begin(), last.end()), last.end());
  if (!last.empty() && last.front() < 0) last.erase(last.begin());
  return last;
}

// A cell ends up with the level of the last file pixel, in reading order,
// whose block covers it: that is the pixel of the last row covering the
// cell's row and, in it, the last column covering its column. So from a
// stream that can seek only those rows and columns need to be read (at most
// one per cell row and column), however large the picture; what lies past
// the end of the data reads as level 0 as it does for a stream read through.
bool read_used_levels(std::FILE* in, const TgaHeader& h, const TgaPlacement& place, const Canvas& cv) {
  const long long avail = bytes_left(in);
  if (avail < 0) return false;
  const long w = h.width;
  const long rows = h.height;
  const bool top = tga_top_to_bottom(h);
  const bool colour = h.image_type == kTgaTypeTrueColor;
  const long bpp = colour ? 3 : 1;
  const long long start = std::ftell(in);
  const std::vector<long> row_list = used(last_cover(
      rows, cv.height, place.ystep, [&](long r) { return place_y(place, top ? r : rows - 1 - r); }));
  const std::vector<long> col_list =
      used(last_cover(w, cv.width, place.xstep, [&](long c) { return place_x(place, c); }));
  // Whatever is read, the stream ends up past the picture, as if read through.
  const long long picture = static_cast<long long>(w) * rows * bpp;
  const long past = static_cast<long>(start + std::min(picture, avail));
  if (row_list.empty() || col_list.empty()) {
    std::fseek(in, past, SEEK_SET);
    return true;
  }
  const long first_col = col_list.front();
  const long span = col_list.back() - first_col + 1;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(span * bpp));
  const bool single = place.xstep == 0 && place.ystep == 0;  // a block is one cell (1:1)
  const bool one_to_one = exactly_one_to_one(place);
  for (long r : row_list) {
    const long y = place_y(place, top ? r : rows - 1 - r);
    const long long offset = (static_cast<long long>(r) * w + first_col) * bpp;
    long got = 0;
    if (offset < avail && std::fseek(in, static_cast<long>(start + offset), SEEK_SET) == 0)
      got = static_cast<long>(std::fread(bytes.data(), 1, bytes.size(), in));
    if (one_to_one) {
      // The columns are 0 .. the last cell, side by side.
      decode_row(bytes.data(), got, colour, static_cast<long>(col_list.size()), cv.cells + y * cv.width);
      continue;
    }
    const auto byte = [&](long i) {
      return i < got ? static_cast<int>(bytes[static_cast<std::size_t>(i)]) : EOF;
    };
    for (long c : col_list) {
      const long i = (c - first_col) * bpp;
      int level = 0;  // a pixel wholly past the end
      if (i < got)
        level =
            tga_level(colour ? tga_color_value(byte(i), byte(i + 1), byte(i + 2)) : tga_grey_value(byte(i)));
      const long x = place_x(place, c);
      if (single && x < cv.width && y < cv.height)
        cv.cells[y * cv.width + x] = static_cast<std::int8_t>(level);
      else if (!single)
        fill(cv, x, y, x + place.xstep, y + place.ystep, level);
    }
  }
  std::fseek(in, past, SEEK_SET);
  return true;
}

}  // namespace

void tga_read_levels(std::FILE* in, const TgaHeader& h, const TgaPlacement& place, std::int8_t* levels,
                     int width, int height) {
  const Canvas cv{levels, width, height};
  if (h.width == 0 || h.height == 0) return;
  if (read_used_levels(in, h, place, cv)) return;
  const long w = h.width;
  const long rows = h.height;
  const bool top = tga_top_to_bottom(h);
  const bool colour = h.image_type == kTgaTypeTrueColor;
  const long bpp = colour ? 3 : 1;
  const bool one_to_one = exactly_one_to_one(place);

  // A row is read in one go; bytes past the end of the stream count as -1.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w * bpp));
  for (long r = 0; r < rows; ++r) {
    const long row = top ? r : rows - 1 - r;
    const long y = place_y(place, row);
    const long got = static_cast<long>(std::fread(bytes.data(), 1, bytes.size(), in));
    const auto byte = [&](long i) {
      return i < got ? static_cast<int>(bytes[static_cast<std::size_t>(i)]) : EOF;
    };
    // Pixels that start inside the data; the rest are past the end.
    const long present = (got + bpp - 1) / bpp;
    if (one_to_one && y < height) {
      std::int8_t* out = levels + y * width;
      const long n = std::min(present, static_cast<long>(width));
      if (colour) {
        for (long c = 0; c < n; ++c)
          out[c] = static_cast<std::int8_t>(
              tga_level(tga_color_value(byte(3 * c), byte(3 * c + 1), byte(3 * c + 2))));
      } else {
        for (long c = 0; c < n; ++c) out[c] = static_cast<std::int8_t>(tga_level(tga_grey_value(bytes[c])));
      }
    } else {
      for (long c = 0; c < present; ++c) {
        const int value = colour ? tga_color_value(byte(3 * c), byte(3 * c + 1), byte(3 * c + 2))
                                 : tga_grey_value(bytes[static_cast<std::size_t>(c)]);
        const long x = place_x(place, c);
        if (x < width && y < height) fill(cv, x, y, x + place.xstep, y + place.ystep, tga_level(value));
      }
    }
    if (present < w) {
      // From here on every pixel is past the end and takes level 0. The
      // blocks of consecutive pixels touch or overlap, so the rest of this
      // row and the remaining rows each cover one rectangle.
      fill(cv, place_x(place, present), y, place_x(place, w - 1) + place.xstep, y + place.ystep, 0);
      if (r + 1 < rows) {
        const long first = top ? r + 1 : 0;
        const long last = top ? rows - 1 : rows - 2 - r;
        fill(cv, place_x(place, 0), place_y(place, first), place_x(place, w - 1) + place.xstep,
             place_y(place, last) + place.ystep, 0);
      }
      return;
    }
  }
}

void tga_read_levels(const std::uint8_t* pixels, std::size_t size, const TgaHeader& h, std::int8_t* cells,
                     int width, int height, std::ptrdiff_t stride) {
  const long w = h.width;
  const long rows = h.height;
  const bool top = tga_top_to_bottom(h);
  const bool colour = h.image_type == kTgaTypeTrueColor;
  const long bpp = colour ? 3 : 1;
  const long n = std::min(w, static_cast<long>(width));
  const long shown = std::min(rows, static_cast<long>(height));
  for (long y = 0; y < shown; ++y) {
    const long r = top ? y : rows - 1 - y;
    const auto offset = static_cast<std::size_t>(r * w * bpp);
    const long got = offset < size ? static_cast<long>(std::min<std::size_t>(size - offset, n * bpp)) : 0;
    decode_row(pixels + std::min(offset, size), got, colour, n, cells + y * stride);
  }
}

}  // namespace formats
