// The colours the free generator starts from: random dots of Tessaro's
// kinds (and grey and colour noise), or a picture tiled at the far
// separation; and a texture mapped onto the surface. Colours are packed
// 0xRRGGBB.
#pragma once

#include <cstdint>
#include <vector>

#include "stereo/free_generator.h"

namespace stereo::detail {

inline std::uint32_t pack(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

class PatternSource {
 public:
  explicit PatternSource(const FreeParams& p);
  // The pattern colour of each of the width * oversample samples of row y;
  // `dots` is scratch of width entries.
  void fill_row(int y, std::uint32_t* pat, std::uint32_t* dots) const;

 private:
  void random_dots(int y, std::uint32_t* dots) const;
  void super_dots(int y, std::uint32_t* dots) const;

  PatternKind kind_;
  int width_, height_, k_, n_;
  int black_percent_;
  std::uint32_t seed_;
  std::vector<std::uint32_t> palette_;  // colours of the dot kinds
  // Picture: its pixels, its column per sample and the scale.
  std::vector<std::uint32_t> picture_;
  int pw_ = 0, ph_ = 0;
  double scale_ = 1;
  std::vector<int> column_;
  // Super Color: each thread slot's lifetime and phase.
  std::vector<std::uint16_t> life_, phase_;
};

// A texture resampled to the sample grid (nearest pixel), with the weight
// each texel gets when linked pixels blend: its background colour (the
// corner's) counts for little, so objects keep their colours.
class TextureSource {
 public:
  TextureSource(const FreeParams& p, const RgbImage& texture);
  // Colour and weight of each sample of row y.
  void fill_row(int y, std::uint32_t* colour, std::uint32_t* weight) const;

 private:
  int tw_, th_, height_, n_;
  std::vector<std::uint32_t> texels_;
  std::vector<int> column_;
  std::uint32_t background_;
};

}  // namespace stereo::detail
