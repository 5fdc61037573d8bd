// The free generator's rows: depth to separations, pattern, linking,
// colours resolved along the links, oversampled samples filtered down.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif
#include "stereo/free_generator.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "stereo/free_linking.h"
#include "stereo/free_pattern.h"
#include "stereo/free_random.h"
#include "stereo/free_resample.h"

namespace stereo {

using namespace detail;

namespace detail {

// Everything a row is rendered from.
struct FreeState {
  template <class Depth>
  FreeState(const FreeParams& p, Depth map)
      : params(p),
        n(p.width * p.oversample),
        depth(p, std::move(map)),
        pattern(p),
        strip(std::clamp(static_cast<int>(std::lround(p.far_separation * p.oversample)), 1, n)),
        band(guide_band_height(p)) {
    if (p.texture) texture.emplace(p, *p.texture, depth.placement());
    // The images were used up above; the kept parameters point nowhere.
    params.pattern_image = nullptr;
    params.texture = nullptr;
  }
  FreeParams params;
  int n;  // samples per row
  DepthSampler depth;
  PatternSource pattern;
  std::optional<TextureSource> texture;
  int strip;  // far separation in samples: the left linking's fresh strip
  int band;   // guide band height
};

}  // namespace detail

struct FreeGenerator::Impl : detail::FreeState {
  using FreeState::FreeState;
};

namespace {

// Per-thread buffers for one row, grown once to the largest row seen.
struct RowScratch {
  std::vector<std::int32_t> sep;
  // The separations the symmetric links in `link` (and `anchor`) were made
  // from: rows of a flat area, or of a map stretched from fewer rows, have
  // the same ones, and their links are taken again.
  std::vector<std::int32_t> linked_sep;
  int linked_n = 0;
  bool linked_cross = false, linked_anchor = false;
  std::vector<float> depth_row;
  std::vector<int> link, anchor, root;
  std::vector<std::uint8_t> visible;
  std::vector<std::uint32_t> pix, dots, tex, weight;
  std::vector<std::uint32_t> sum_r, sum_g, sum_b, sum_w;
};

template <typename T>
T* sized(std::vector<T>& v, int n) {
  if (v.size() < static_cast<std::size_t>(n)) v.resize(static_cast<std::size_t>(n));
  return v.data();
}

RowScratch& row_scratch() {
  thread_local RowScratch scratch;
  return scratch;
}

DepthMap16 to_codes(const FreeParams& p, const DepthField& d) {
  if (const auto checked = check_params(p, d); !checked)
    throw std::invalid_argument(checked.error().message());
  DepthMap16 m{d.width, d.height, std::vector<std::uint16_t>(d.depth.size())};
  for (std::size_t i = 0; i < d.depth.size(); ++i) m.depth[i] = depth_code(d.depth[i]);
  return m;
}

constexpr const char* kRowsWrong = "the depth map has the wrong number of rows for its size";

// The parameters and the depth map's sides; `holds` says whether the
// depth's storage matches them. The first reason found.
base::Result<> check_depth(const FreeParams& p, int width, int height, bool holds, const char* wrong) {
  BASE_TRY(check_params(p));
  if (width <= 0 || height <= 0 || width > kMaxFreeSide || height > kMaxFreeSide)
    return base::Error("the depth map must be 1 to " + std::to_string(kMaxFreeSide) +
                       " pixels wide and high");
  if (!holds) return base::Error(wrong);
  return {};
}

// The same for a constructor: thrown.
const FreeParams& checked(const FreeParams& p, const base::Result<>& check) {
  if (!check) throw std::invalid_argument(check.error().message());
  return p;
}

const FreeParams& checked(const FreeParams& p, const DepthMap16& d) {
  return checked(
      p, check_depth(p, d.width, d.height,
                     d.depth.size() == static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height),
                     "the depth map has the wrong number of values for its size"));
}

bool rows_hold(const DepthRows& d) {
  return d.rows.size() == static_cast<std::size_t>(d.height) &&
         std::find(d.rows.begin(), d.rows.end(), nullptr) == d.rows.end();
}

const FreeParams& checked(const FreeParams& p, const DepthRows& d) {
  return checked(p, check_depth(p, d.width, d.height, rows_hold(d), kRowsWrong));
}

// Output pixel writers, one per row format.
struct PutRgb {
  static constexpr int kBytes = 3;
  static void put(int r, int g, int b, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(r);
    out[1] = static_cast<std::uint8_t>(g);
    out[2] = static_cast<std::uint8_t>(b);
  }
};
struct PutBgr {
  static constexpr int kBytes = 3;
  static void put(int r, int g, int b, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>(b);
    out[1] = static_cast<std::uint8_t>(g);
    out[2] = static_cast<std::uint8_t>(r);
  }
};
struct PutGrey {
  static constexpr int kBytes = 1;
  // Luminance weights that sum to 256, so grey stays exactly grey.
  static void put(int r, int g, int b, std::uint8_t* out) {
    out[0] = static_cast<std::uint8_t>((77 * r + 150 * g + 29 * b) >> 8);
  }
};

template <class Put>
void put_packed(std::uint32_t c, std::uint8_t* out) {
  Put::put(static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255), out);
}

// Black discs one far separation apart on white, centred on the picture.
void guide_row(const FreeParams& p, int band, int y, std::uint8_t* out, int bytes) {
  std::fill(out, out + bytes * p.width, std::uint8_t{255});
  const int top = p.guides == Guides::kTop ? 0 : p.height - band;
  const double cy = top + band / 2.0, r = guide_diameter(p) / 2.0;
  const double dy = y + 0.5 - cy;
  if (dy * dy > r * r) return;
  const double half = std::sqrt(r * r - dy * dy);
  for (double cx : {p.width / 2.0 - p.far_separation / 2, p.width / 2.0 + p.far_separation / 2}) {
    const int x0 = std::max(0, static_cast<int>(std::ceil(cx - half - 0.5)));
    const int x1 = std::min(p.width - 1, static_cast<int>(std::floor(cx + half - 0.5)));
    std::fill(out + bytes * x0, out + bytes * (x1 + 1), std::uint8_t{0});
  }
}

// Linked samples of one class take the weighted mean of the texture at the
// scene points that linked them; classes no point decides keep the pattern.
void blend_texture(const TextureSource& texture, int y, int n, const int* anchor, const int* root,
                   std::uint32_t* pix, RowScratch& s) {
  std::uint32_t* tex = sized(s.tex, n);
  std::uint32_t* weight = sized(s.weight, n);
  std::uint32_t* sr = sized(s.sum_r, n);
  std::uint32_t* sg = sized(s.sum_g, n);
  std::uint32_t* sb = sized(s.sum_b, n);
  std::uint32_t* sw = sized(s.sum_w, n);
  texture.fill_row(y, tex, weight);
  std::fill(sr, sr + n, 0u);
  std::fill(sg, sg + n, 0u);
  std::fill(sb, sb + n, 0u);
  std::fill(sw, sw + n, 0u);
  for (int i = 0; i < n; ++i) {
    if (anchor[i] < 0) continue;
    const int c = root[anchor[i]];
    const std::uint32_t w = weight[i], t = tex[i];
    sr[c] += w * (t >> 16);
    sg[c] += w * ((t >> 8) & 255);
    sb[c] += w * (t & 255);
    sw[c] += w;
  }
  for (int i = 0; i < n; ++i) {
    const int c = root[i];
    const std::uint32_t w = sw[c];
    if (w == 0) {
      pix[i] = pix[c];
    } else {
      pix[i] = pack(static_cast<int>((sr[c] + w / 2) / w), static_cast<int>((sg[c] + w / 2) / w),
                    static_cast<int>((sb[c] + w / 2) / w));
    }
  }
}

// The mean of K samples per output pixel. Red and blue are summed in one
// word (16 bits each is room for 8 samples), green in another.
template <class Put, int K>
void box_filter(const std::uint32_t* pix, int width, std::uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t* q = pix + x * K;
    std::uint32_t rb = 0, g = 0;
    for (int j = 0; j < K; ++j) {
      rb += q[j] & 0xff00ffu;
      g += q[j] & 0x00ff00u;
    }
    const std::uint32_t h = K / 2;
    Put::put(static_cast<int>(((rb >> 16) + h) / K), static_cast<int>(((g >> 8) + h) / K),
             static_cast<int>(((rb & 0xffffu) + h) / K), out + Put::kBytes * x);
  }
}

template <class Put>
void filter_down(const std::uint32_t* pix, int width, int k, std::uint8_t* out) {
  switch (k) {
    case 1:
      for (int x = 0; x < width; ++x) put_packed<Put>(pix[x], out + Put::kBytes * x);
      return;
    case 2:
      return box_filter<Put, 2>(pix, width, out);
    case 3:
      return box_filter<Put, 3>(pix, width, out);
    case 4:
      return box_filter<Put, 4>(pix, width, out);
    case 5:
      return box_filter<Put, 5>(pix, width, out);
    case 6:
      return box_filter<Put, 6>(pix, width, out);
    case 7:
      return box_filter<Put, 7>(pix, width, out);
    default:
      return box_filter<Put, 8>(pix, width, out);
  }
}

// The colours of one linked row: fresh samples from the pattern, the rest
// copied along the links (or blended from the texture), filtered down.
template <class Put, class Colour>
void colour_row(const FreeState& m, int y, const Colour& colour, RowScratch& s, std::uint8_t* out) {
  const FreeParams& p = m.params;
  const int n = m.n;
  const int* link = s.link.data();
  std::uint32_t* pix = s.pix.data();
  if (p.linking == Linking::kSymmetric) {
    // From the centre rightward, then from it leftward: each sample's
    // source is resolved before it.
    const int centre = link_centre(n);
    if (m.texture) {
      int* root = sized(s.root, n);
      const auto resolve = [&](int i) {
        root[i] = link[i] == i ? i : root[link[i]];
        if (link[i] == i) pix[i] = colour(i);
      };
      for (int i = centre; i < n; ++i) resolve(i);
      for (int i = centre - 1; i >= 0; --i) resolve(i);
      blend_texture(*m.texture, y, n, s.anchor.data(), root, pix, s);
    } else if (p.oversample == 1) {
      // Each sample written out once it is final.
      if constexpr (std::is_same_v<Put, PutGrey>) {
        // Grey rows copy their bytes: the grey of a copied colour is the
        // copied grey.
        const auto resolve = [&](int i) {
          if (link[i] == i) {
            put_packed<Put>(colour(i), out + i);
          } else {
            out[i] = out[link[i]];
          }
        };
        for (int i = centre; i < n; ++i) resolve(i);
        for (int i = centre - 1; i >= 0; --i) resolve(i);
        return;
      }
      const auto resolve = [&](int i) {
        const std::uint32_t c = link[i] == i ? colour(i) : pix[link[i]];
        pix[i] = c;
        put_packed<Put>(c, out + Put::kBytes * i);
      };
      for (int i = centre; i < n; ++i) resolve(i);
      for (int i = centre - 1; i >= 0; --i) resolve(i);
      return;
    } else {
      const auto resolve = [&](int i) { pix[i] = link[i] == i ? colour(i) : pix[link[i]]; };
      for (int i = centre; i < n; ++i) resolve(i);
      for (int i = centre - 1; i >= 0; --i) resolve(i);
    }
  } else {
    const int strip = std::min(m.strip, n);
    for (int i = 0; i < strip; ++i) pix[i] = colour(i);
    if (m.texture) {
      int* root = sized(s.root, n);
      for (int i = 0; i < n; ++i) root[i] = link[i] < 0 ? i : root[link[i]];
      blend_texture(*m.texture, y, n, s.anchor.data(), root, pix, s);
    } else {
      for (int i = strip; i < n; ++i) pix[i] = pix[link[i]];
    }
  }
  filter_down<Put>(pix, p.width, p.oversample, out);
}

}  // namespace

FreeGenerator::FreeGenerator(const FreeParams& params, const DepthField& depth)
    : impl_(std::make_shared<const Impl>(params, to_codes(params, depth))) {}

FreeGenerator::FreeGenerator(const FreeParams& params, DepthMap16 depth)
    : impl_(std::make_shared<const Impl>(checked(params, depth), std::move(depth))) {}

FreeGenerator::FreeGenerator(const FreeParams& params, DepthRows depth)
    : impl_(std::make_shared<const Impl>(checked(params, depth), std::move(depth))) {}

int FreeGenerator::first_source_row(int y) const {
  return impl_->depth.first_source_row(y);
}

int FreeGenerator::last_source_row(int y) const {
  return impl_->depth.last_source_row(y);
}

const FreeParams& FreeGenerator::params() const {
  return impl_->params;
}

void FreeGenerator::render_row(int y, std::uint8_t* rgb) const {
  render_row(y, rgb, RowFormat::kRgb);
}

void FreeGenerator::render_row(int y, std::uint8_t* out, RowFormat format) const {
  const Impl& m = *impl_;
  const FreeParams& p = m.params;
  if (y < 0 || y >= p.height) return;
  if (m.band > 0 && (p.guides == Guides::kTop ? y < m.band : y >= p.height - m.band)) {
    guide_row(p, m.band, y, out, format == RowFormat::kGrey ? 1 : 3);
    return;
  }
  const int n = m.n;
  RowScratch& s = row_scratch();
  std::int32_t* sep = sized(s.sep, n);
  sized(s.pix, n);
  int* link = sized(s.link, n);
  int* anchor = m.texture ? sized(s.anchor, n) : nullptr;
  m.depth.separations(y, sep, sized(s.depth_row, m.depth.scratch_size()));
  if (p.linking == Linking::kSymmetric) {
    const bool with_anchor = anchor != nullptr;
    if (s.linked_n != n || s.linked_cross != p.cross_eyed || s.linked_anchor != with_anchor ||
        !std::equal(sep, sep + n, s.linked_sep.data())) {
      s.linked_n = 0;  // until the links are made
      link_symmetric(sep, n, p.cross_eyed, true, link, sized(s.visible, n), anchor);
      std::swap(s.sep, s.linked_sep);
      s.linked_n = n;
      s.linked_cross = p.cross_eyed;
      s.linked_anchor = with_anchor;
    }
  } else {
    s.linked_n = 0;  // `link` no longer holds symmetric links
    RowRandom random(p.seed, y, kLeftLinks);
    link_left(sep, n, m.strip, random, link, anchor);
  }
  m.pattern.with_row(y, sized(s.dots, p.width), [&](const auto& colour) {
    switch (format) {
      case RowFormat::kRgb:
        colour_row<PutRgb>(m, y, colour, s, out);
        return;
      case RowFormat::kBgr:
        colour_row<PutBgr>(m, y, colour, s, out);
        return;
      case RowFormat::kGrey:
        colour_row<PutGrey>(m, y, colour, s, out);
        return;
    }
  });
}

base::Result<> check_generator(const FreeParams& p, const DepthRows& depth) {
  return check_depth(p, depth.width, depth.height, rows_hold(depth), kRowsWrong);
}

}  // namespace stereo
