// The colours the free generator starts from: random dots of Tessaro's
// kinds (and grey and colour noise), or a picture tiled at the far
// separation; and a texture mapped onto the surface. Colours are packed
// 0xRRGGBB.
#pragma once

#include <cstdint>
#include <vector>

#include "stereo/free_generator.h"
#include "stereo/free_random.h"

namespace stereo::detail {

inline std::uint32_t pack(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b);
}

// Output pixel of sample i: i / oversample by one multiplication (exact
// for the row lengths check_params allows).
struct SampleToPixel {
  std::uint64_t magic;
  explicit SampleToPixel(int k) : magic(((std::uint64_t{1} << 32) + static_cast<std::uint64_t>(k) - 1) / k) {}
  std::uint64_t operator()(int i) const { return (static_cast<std::uint64_t>(i) * magic) >> 32; }
};

// A dot's random bits: a pure function of the row's key and the output
// pixel, so only the samples that need a fresh colour pay for one, and
// dots stay one output pixel wide at any oversampling.
struct DotBits {
  std::uint64_t key;
  SampleToPixel pixel;
  std::uint64_t operator()(int i) const { return mix64(key + pixel(i) * 0x9E3779B97F4A7C15ull); }
};

struct BlackWhiteDots {
  DotBits bits;
  std::uint32_t limit;  // black below this, in 1/65536ths
  std::uint32_t operator()(int i) const { return (bits(i) & 0xffff) < limit ? 0x000000u : 0xffffffu; }
};
struct PaletteDots {
  DotBits bits;
  const std::uint32_t* palette;
  std::uint32_t mask;  // palette size - 1
  std::uint32_t operator()(int i) const { return palette[bits(i) & mask]; }
};
struct GreyDots {
  DotBits bits;
  std::uint32_t operator()(int i) const { return static_cast<std::uint32_t>(bits(i) & 255) * 0x010101u; }
};
struct ColourDots {
  DotBits bits;
  std::uint32_t operator()(int i) const { return static_cast<std::uint32_t>(bits(i) & 0xffffff); }
};
struct RowDots {
  const std::uint32_t* dots;
  SampleToPixel pixel;
  std::uint32_t operator()(int i) const { return dots[pixel(i)]; }
};
struct PictureRow {
  const std::uint32_t* row;
  const int* column;
  std::uint32_t operator()(int i) const { return row[column[i]]; }
};

class PatternSource {
 public:
  explicit PatternSource(const FreeParams& p);
  // Calls f(colour) once, where colour(i) is the pattern colour of sample
  // i of row y, as a functor of the kind's own type, so that the caller's
  // loop is compiled per kind. `dots` is scratch of width entries.
  template <class F>
  void with_row(int y, std::uint32_t* dots, F&& f) const {
    const DotBits bits{hash3(seed_, static_cast<std::uint64_t>(y) + 1, kDots), SampleToPixel(k_)};
    switch (kind_) {
      case PatternKind::kBlackWhite:
        f(BlackWhiteDots{bits, black_limit_});
        return;
      case PatternKind::k4Color:
      case PatternKind::k16Color:
        f(PaletteDots{bits, palette_.data(), static_cast<std::uint32_t>(palette_.size() - 1)});
        return;
      case PatternKind::kGrey:
        f(GreyDots{bits});
        return;
      case PatternKind::kColour:
        f(ColourDots{bits});
        return;
      case PatternKind::kSuperColor:
        super_dots(y, dots);
        f(RowDots{dots, SampleToPixel(k_)});
        return;
      case PatternKind::kPicture:
        f(PictureRow{picture_row(y), column_.data()});
        return;
    }
  }

 private:
  void super_dots(int y, std::uint32_t* dots) const;
  const std::uint32_t* picture_row(int y) const;

  PatternKind kind_;
  int width_, height_, k_;
  std::uint32_t black_limit_;
  std::uint32_t seed_;
  std::vector<std::uint32_t> palette_;  // colours of the 4 and 16 Color dots
  // Picture: its pixels, its column per sample and the scale.
  std::vector<std::uint32_t> picture_;
  int pw_ = 0, ph_ = 0;
  double scale_ = 1;
  std::vector<int> column_;
  // Super Color thread slots: a key, the lifetime as a power of two, a phase.
  std::vector<std::uint64_t> slot_key_;
  std::vector<std::uint8_t> slot_shift_;
  std::vector<std::uint16_t> slot_phase_;
};

// A texture resampled to the sample grid (nearest pixel) where the depth
// map lies (`place`), with the weight each texel gets when linked pixels
// blend: its background colour (the corner's) counts for nothing, so
// objects keep their colours and the ground shows the pattern; so does
// the picture outside the place.
class TextureSource {
 public:
  TextureSource(const FreeParams& p, const RgbImage& texture, const DepthPlacement& place);
  // Colour and weight of each sample of row y.
  void fill_row(int y, std::uint32_t* colour, std::uint32_t* weight) const;

 private:
  int tw_, th_, n_;
  DepthPlacement place_;
  std::vector<std::uint32_t> texels_;
  std::vector<int> column_;  // -1 outside the place
  std::uint32_t background_;
};

}  // namespace stereo::detail
