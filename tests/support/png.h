// Reading the palette PNGs of the script runner's `shot` step (and any
// other PNG a test wants to look at), and saving the device's framebuffer
// as a PNG for looking at a test's picture by eye.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct PngImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> index;  // row-major palette indices
  std::vector<Rgb> palette;         // as stored in the file
  std::string error;                // non-empty when reading failed

  bool ok() const { return error.empty(); }
  // The palette index at (x, y); 255 outside the picture.
  std::uint8_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    return index[static_cast<std::size_t>(y) * width + x];
  }
  Rgb color_at(int x, int y) const {
    std::uint8_t i = at(x, y);
    return i < palette.size() ? palette[i] : Rgb{};
  }
  // How many pixels of the rectangle (corners inclusive) have index i.
  int count(int x1, int y1, int x2, int y2, std::uint8_t i) const;
};

// Reads a palette-indexed PNG (any bit depth up to 8). A PNG of another
// colour type is reported as an error.
PngImage read_png(const std::filesystem::path& path);

// Writes img as an 8-bit palette PNG (up to 256 palette entries). Returns
// "" on success, else what went wrong.
std::string write_png(const std::filesystem::path& path, const PngImage& img);

// Saves the framebuffer of the device as it is now (for eyeballing what a
// unit test drew). Returns false on failure.
bool save_framebuffer_png(const std::filesystem::path& path);

}  // namespace support
