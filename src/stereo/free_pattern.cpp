#include "stereo/free_pattern.h"

#include <algorithm>
#include <cmath>

#include "stereo/free_random.h"
#include "stereo/generator.h"
#include "workspace/palette.h"

namespace stereo::detail {

namespace {

// A palette index's colour as the stereogram files have it: the 6-bit
// start values scaled to 8 bits as the export does.
std::uint32_t index_colour(int index) {
  const auto scale = [](int v) { return static_cast<int>(static_cast<long double>(v) * 4.05L + 0.5L); };
  const std::int16_t* c = tessaro::start_rgbpal[index & 15];
  return pack(scale(c[0]), scale(c[1]), scale(c[2]));
}

// The Super Color ground of output row y: the export's colour ramp over
// its 465 rows, stretched over the picture's height.
void super_ground(int y, int height, int ground[3]) {
  const int a = height > 1 ? static_cast<int>(std::lround(y * 464.0 / (height - 1))) : 0;
  const double t = a / 464.0;
  ground[0] = static_cast<int>(-90 * t + 0.5) + 90;
  ground[1] = static_cast<int>(80 * t + 0.5) + 60;
  ground[2] = static_cast<int>(-160 * t + 0.5) + 255;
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
      n_(p.width * p.oversample),
      black_percent_(p.black_percent),
      seed_(p.seed) {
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
      life_.resize(static_cast<std::size_t>(slots));
      phase_.resize(static_cast<std::size_t>(slots));
      for (int e = 0; e < slots; ++e) {
        const std::uint64_t h = hash3(seed_, kThreadSlots, static_cast<std::uint64_t>(e));
        const int life = 2 + static_cast<int>(h % 19);  // the classic's threads live up to 20 rows
        life_[static_cast<std::size_t>(e)] = static_cast<std::uint16_t>(life);
        phase_[static_cast<std::size_t>(e)] =
            static_cast<std::uint16_t>((h >> 32) % static_cast<unsigned>(life));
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
      column_.resize(static_cast<std::size_t>(n_));
      for (int i = 0; i < n_; ++i) {
        const long c = static_cast<long>(std::floor((i + 0.5) / k_ / scale_));
        column_[static_cast<std::size_t>(i)] = static_cast<int>(c % pw_);
      }
      break;
    }
    default:
      break;
  }
}

void PatternSource::random_dots(int y, std::uint32_t* dots) const {
  RowRandom random(seed_, y, kDots);
  switch (kind_) {
    case PatternKind::kBlackWhite: {
      // Four dots from each 64 bits: black below the share in 1/65536ths.
      const std::uint32_t black = index_colour(0), white = index_colour(15);
      const std::uint32_t limit = static_cast<std::uint32_t>(black_percent_ * 65536 / 100);
      int x = 0;
      while (x < width_) {
        std::uint64_t r = random.next();
        for (int j = 0; j < 4 && x < width_; ++j, ++x, r >>= 16)
          dots[x] = static_cast<std::uint32_t>(r & 0xffff) < limit ? black : white;
      }
      break;
    }
    case PatternKind::k4Color: {
      int x = 0;
      while (x < width_) {
        std::uint64_t r = random.next();
        for (int j = 0; j < 32 && x < width_; ++j, ++x, r >>= 2) dots[x] = palette_[r & 3];
      }
      break;
    }
    case PatternKind::k16Color: {
      int x = 0;
      while (x < width_) {
        std::uint64_t r = random.next();
        for (int j = 0; j < 16 && x < width_; ++j, ++x, r >>= 4) dots[x] = palette_[r & 15];
      }
      break;
    }
    case PatternKind::kGrey: {
      int x = 0;
      while (x < width_) {
        std::uint64_t r = random.next();
        for (int j = 0; j < 8 && x < width_; ++j, ++x, r >>= 8) {
          const int g = static_cast<int>(r & 255);
          dots[x] = pack(g, g, g);
        }
      }
      break;
    }
    case PatternKind::kColour: {
      int x = 0;
      while (x < width_) {
        std::uint64_t r = random.next();
        for (int j = 0; j < 2 && x < width_; ++j, ++x, r >>= 32)
          dots[x] = static_cast<std::uint32_t>(r & 0xffffff);
      }
      break;
    }
    default:
      break;
  }
}

void PatternSource::super_dots(int y, std::uint32_t* dots) const {
  // Threads of one colour that live a few rows, drifting sideways at a
  // steady step, over the ground; each is found from the row number alone
  // (slot, life number, age), so rows stay independent.
  std::uint32_t colours[5];
  super_colours(y, height_, colours);
  std::fill(dots, dots + width_, colours[4]);
  const int slots = static_cast<int>(life_.size());
  for (int e = 0; e < slots; ++e) {
    const int life = life_[static_cast<std::size_t>(e)];
    const int t = y + phase_[static_cast<std::size_t>(e)];
    const int age = t % life;
    const std::uint64_t h =
        hash3(seed_, (static_cast<std::uint64_t>(kThreads) << 32) + static_cast<std::uint64_t>(e),
              static_cast<std::uint64_t>(t / life));
    const int v = static_cast<int>((h >> 8) % 7);
    const int code = v <= 4 ? v : v - 5;  // black and white twice as often, as the classic's
    const int step = static_cast<int>((h >> 16) % 3) - 1;
    const int column = static_cast<int>(((h >> 32) * static_cast<std::uint64_t>(width_)) >> 32) + step * age;
    if (column >= 0 && column < width_) dots[column] = colours[code];
  }
}

void PatternSource::fill_row(int y, std::uint32_t* pat, std::uint32_t* dots) const {
  if (kind_ == PatternKind::kPicture) {
    const long r = static_cast<long>(std::floor((y + 0.5) / scale_)) % ph_;
    const std::uint32_t* row = picture_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(pw_);
    const int* col = column_.data();
    for (int i = 0; i < n_; ++i) pat[i] = row[col[i]];
    return;
  }
  std::uint32_t* target = k_ == 1 ? pat : dots;
  if (kind_ == PatternKind::kSuperColor)
    super_dots(y, target);
  else
    random_dots(y, target);
  if (k_ > 1) {
    // Dots stay one output pixel wide.
    for (int x = 0; x < width_; ++x)
      for (int j = 0; j < k_; ++j) pat[x * k_ + j] = dots[x];
  }
}

TextureSource::TextureSource(const FreeParams& p, const RgbImage& texture)
    : tw_(texture.width), th_(texture.height), height_(p.height), n_(p.width * p.oversample) {
  texels_.resize(static_cast<std::size_t>(tw_) * static_cast<std::size_t>(th_));
  for (std::size_t i = 0; i < texels_.size(); ++i)
    texels_[i] = pack(texture.rgb[3 * i], texture.rgb[3 * i + 1], texture.rgb[3 * i + 2]);
  background_ = texels_[0];
  column_.resize(static_cast<std::size_t>(n_));
  for (int i = 0; i < n_; ++i)
    column_[static_cast<std::size_t>(i)] = std::min(tw_ - 1, static_cast<int>((i + 0.5) * tw_ / n_));
}

void TextureSource::fill_row(int y, std::uint32_t* colour, std::uint32_t* weight) const {
  const int r = std::min(th_ - 1, static_cast<int>((y + 0.5) * th_ / height_));
  const std::uint32_t* row = texels_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(tw_);
  for (int i = 0; i < n_; ++i) {
    const std::uint32_t c = row[column_[static_cast<std::size_t>(i)]];
    colour[i] = c;
    weight[i] = c == background_ ? 1 : 256;
  }
}

}  // namespace stereo::detail
