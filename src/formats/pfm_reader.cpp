// PFM: "Pf" (one channel) or "PF" (three; the first is read), the width
// and height, a scale whose sign gives the byte order (negative: little
// endian), then the floats, bottom row first.
#include <bit>
#include <cstring>
#include <string>

#include "formats/float_depth_readers.h"
#include "formats/picture_limits.h"

namespace formats {

// Each side is checked before the product, so width * height stays below 2^32 and cannot overflow
// a long long.
base::Result<> float_picture_allowed(long long width, long long height) {
  if (width <= 0 || height <= 0) return base::Error("the picture has no pixels");
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
    return base::Error("the picture is too large (" + std::to_string(width) + " x " + std::to_string(height) +
                       "): at most " + std::to_string(kMaxPicturePixels) + " pixels are read");
  return {};
}

base::Result<FloatDepth> read_pfm(const std::uint8_t* data, std::size_t size) {
  const int channels = data[1] == 'F' ? 3 : 1;
  // Three whitespace-separated words after the magic, then one whitespace byte.
  std::size_t at = 2;
  std::string words[3];
  for (std::string& w : words) {
    while (at < size && std::strchr(" \t\r\n", data[at]) != nullptr) ++at;
    // A word stops at 32 characters, which bounds the header's memory whatever the file holds.
    while (at < size && std::strchr(" \t\r\n", data[at]) == nullptr && w.size() < 32)
      w += static_cast<char>(data[at++]);
  }
  if (at >= size) return base::Error("damaged PFM file: cut short in its header");
  // Just one byte is skipped, as the pixel bytes after it may themselves look like whitespace. at
  // is now at most size, so size - at below cannot wrap.
  ++at;
  char* end = nullptr;
  const long long w = std::strtoll(words[0].c_str(), &end, 10);
  if (*end != '\0') return base::Error("damaged PFM file: bad width");
  const long long h = std::strtoll(words[1].c_str(), &end, 10);
  if (*end != '\0') return base::Error("damaged PFM file: bad height");
  const double scale = std::strtod(words[2].c_str(), &end);
  if (*end != '\0' || scale == 0) return base::Error("damaged PFM file: bad scale");
  BASE_TRY(float_picture_allowed(w, h));
  // Computed after the limits have passed, so it is at most 64 Mi x 3 x 4 bytes, about 805 MB.
  const std::size_t need = static_cast<std::size_t>(w * h * channels) * 4;
  if (size - at < need)
    return base::Error("truncated PFM file: " + std::to_string(size - at) + " bytes of pixels, " +
                       std::to_string(need) + " needed");
  FloatDepth d;
  d.width = static_cast<int>(w), d.height = static_cast<int>(h);
  d.values.resize(static_cast<std::size_t>(w * h));
  // Only the sign of scale is used; its magnitude does not change the values. On a little-endian
  // machine -1.0 needs no swap and 1.0 does.
  const bool swap = (scale < 0) != (std::endian::native == std::endian::little);
  for (long long y = 0; y < h; ++y)
    for (long long x = 0; x < w; ++x) {
      std::uint8_t b[4];
      // Turns the rows top first and takes the first channel: with w = 2, h = 3 and three
      // channels, y = 0, x = 1 reads float (2 * 2 + 1) * 3 = 15, 60 bytes into the pixels.
      std::memcpy(b, data + at + static_cast<std::size_t>(((h - 1 - y) * w + x) * channels) * 4, 4);
      if (swap) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
      std::memcpy(&d.values[static_cast<std::size_t>(y * w + x)], b, 4);
    }
  return d;
}

}  // namespace formats
