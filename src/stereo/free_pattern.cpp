#include "stereo/free_pattern.h"

#include <algorithm>
#include <cmath>

#include "stereo/free_random.h"
#include "stereo/generator.h"
#include "stereo/levels.h"
#include "stereo/supercolor.h"

namespace stereo::detail {

namespace {

// A palette index's colour as the stereogram files have it: the 6-bit
// start values scaled to 8 bits as the export does.
std::uint32_t index_colour(int index) {
  const std::int16_t* c = tessaro::start_rgbpal[index & 15];
  return pack(tessaro::export_level(c[0]), tessaro::export_level(c[1]), tessaro::export_level(c[2]));
}

// The Super Color ground of output row y: the export's colour ramp over
// its 465 rows, stretched over the picture's height.
void super_ground(int y, int height, int ground[3]) {
  const int a = height > 1 ? static_cast<int>(std::lround(y * 464.0 / (height - 1))) : 0;
  tessaro::supercolor_ground(a, ground);
}

// The five Super Color codes (black, white, half ground, light ground,
// ground) of one row.
void super_colours(int y, int height, std::uint32_t out[5]) {
  int g[3];
  super_ground(y, height, g);
  out[0] = index_colour(0);
  out[1] = index_colour(15);
  out[2] = pack(g[0] / 2, g[1] / 2, g[2] / 2);
  out[3] = pack(g[0] + (255 - g[0]) / 2, g[1] + (255 - g[1]) / 2, g[2] + (255 - g[2]) / 2);
  out[4] = pack(g[0], g[1], g[2]);
}

// As many threads as the classic strip has per column (70 on 66).
int thread_slots(int width) {
  return std::max(1, static_cast<int>(std::lround(width * 70.0 / 66.0)));
}

}  // namespace

PatternSource::PatternSource(const FreeParams& p)
    : kind_(p.pattern),
      width_(p.width),
      height_(p.height),
      k_(p.oversample),
      black_limit_(static_cast<std::uint32_t>(p.black_percent * 65536 / 100)),
      seed_(p.seed) {
  const int n = p.width * p.oversample;
  switch (kind_) {
    case PatternKind::k4Color:
      for (int i = 0; i < 4; ++i)
        palette_.push_back(index_colour(tessaro::dotcolor[tessaro::kKind4Color + i]));
      break;
    case PatternKind::k16Color:
      for (int i = 0; i < 16; ++i)
        palette_.push_back(index_colour(tessaro::dotcolor[tessaro::kKind16Color + i]));
      break;
    case PatternKind::kSuperColor: {
      const int slots = thread_slots(width_);
      for (int e = 0; e < slots; ++e) {
        const std::uint64_t h = hash3(seed_, kThreadSlots, static_cast<std::uint64_t>(e));
        // Lives of 2, 4, 8 or 16 rows (the classic's last up to 20), powers
        // of two so that a row finds each thread's life without dividing.
        const int shift = 1 + static_cast<int>(h & 3);
        slot_key_.push_back(mix64(h));
        slot_shift_.push_back(static_cast<std::uint8_t>(shift));
        slot_phase_.push_back(static_cast<std::uint16_t>((h >> 32) & ((1u << shift) - 1)));
      }
      break;
    }
    case PatternKind::kPicture: {
      const RgbImage& img = *p.pattern_image;
      pw_ = img.width;
      ph_ = img.height;
      picture_.resize(static_cast<std::size_t>(pw_) * static_cast<std::size_t>(ph_));
      for (std::size_t i = 0; i < picture_.size(); ++i)
        picture_[i] = pack(img.rgb[3 * i], img.rgb[3 * i + 1], img.rgb[3 * i + 2]);
      // Output pixels per picture pixel: by default one picture width per
      // far separation, so the tiles meet where the links repeat.
      scale_ = p.pattern_scale > 0 ? p.pattern_scale : p.far_separation / pw_;
      column_.resize(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const long c = static_cast<long>(std::floor((i + 0.5) / k_ / scale_));
        column_[static_cast<std::size_t>(i)] = static_cast<int>(c % pw_);
      }
      break;
    }
    default:
      break;
  }
}

const std::uint32_t* PatternSource::picture_row(int y) const {
  const long r = static_cast<long>(std::floor((y + 0.5) / scale_)) % ph_;
  return picture_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(pw_);
}

void PatternSource::super_dots(int y, std::uint32_t* dots) const {
  // Threads of one colour that live a few rows, drifting sideways at a
  // steady step, over the ground; each is found from the row number alone
  // (slot, life number, age), so rows stay independent.
  std::uint32_t colours[5];
  super_colours(y, height_, colours);
  std::fill(dots, dots + width_, colours[4]);
  const std::size_t slots = slot_key_.size();
  for (std::size_t e = 0; e < slots; ++e) {
    const unsigned shift = slot_shift_[e];
    const unsigned t = static_cast<unsigned>(y) + slot_phase_[e];
    const int age = static_cast<int>(t & ((1u << shift) - 1));
    const std::uint64_t h = mix64(slot_key_[e] + (t >> shift) * 0x9E3779B97F4A7C15ull);
    const int v = static_cast<int>(((h & 0xffff) * 7) >> 16);
    const int code = v <= 4 ? v : v - 5;  // black and white twice as often, as the classic's
    const int step = static_cast<int>((((h >> 16) & 0xffff) * 3) >> 16) - 1;
    const int column = static_cast<int>(((h >> 32) * static_cast<std::uint64_t>(width_)) >> 32) + step * age;
    if (column >= 0 && column < width_) dots[column] = colours[code];
  }
}

TextureSource::TextureSource(const FreeParams& p, const RgbImage& texture, const DepthPlacement& place)
    : tw_(texture.width), th_(texture.height), n_(p.width * p.oversample), place_(place) {
  texels_.resize(static_cast<std::size_t>(tw_) * static_cast<std::size_t>(th_));
  for (std::size_t i = 0; i < texels_.size(); ++i)
    texels_[i] = pack(texture.rgb[3 * i], texture.rgb[3 * i + 1], texture.rgb[3 * i + 2]);
  background_ = texels_[0];
  column_.resize(static_cast<std::size_t>(n_));
  const int k = p.oversample;
  for (int i = 0; i < n_; ++i) {
    const double u = (i + 0.5) / k - place_.x;
    column_[static_cast<std::size_t>(i)] =
        u < 0 || u >= place_.width ? -1 : std::min(tw_ - 1, static_cast<int>(u * tw_ / place_.width));
  }
}

void TextureSource::fill_row(int y, std::uint32_t* colour, std::uint32_t* weight) const {
  const double v = y + 0.5 - place_.y;
  if (v < 0 || v >= place_.height) {
    std::fill(colour, colour + n_, background_);
    std::fill(weight, weight + n_, 0u);
    return;
  }
  const int r = std::min(th_ - 1, static_cast<int>(v * th_ / place_.height));
  const std::uint32_t* row = texels_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(tw_);
  for (int i = 0; i < n_; ++i) {
    const int c = column_[static_cast<std::size_t>(i)];
    colour[i] = c < 0 ? background_ : row[c];
    weight[i] = colour[i] == background_ ? 0 : 1;
  }
}

}  // namespace stereo::detail
