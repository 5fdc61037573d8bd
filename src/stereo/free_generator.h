// The free-size stereogram engine: any output size, smooth depth, the
// viewing geometry of a screen or paper, symmetric linking with hidden-surface
// removal or Tessaro's left-to-right copying, random dots or a tiled picture,
// oversampling; and the reverse direction, a decoder that finds the depth
// of any stereogram again. No screen, no program state: every row is a pure
// function of the parameters, the depth field and the row number, so rows
// may be rendered in any order on any number of threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "formats/picture_limits.h"

namespace stereo {

// Depth in 0..1, 0 = far plane, 1 = nearest; row-major, any size.
struct DepthField {
  int width = 0, height = 0;
  std::vector<float> depth;
};

// The same at 16 bits (0 far .. 65535 nearest), which is how the engine
// keeps depth anyway: half the memory of a DepthField, and a 16-bit depth
// map loses nothing.
struct DepthMap16 {
  int width = 0, height = 0;
  std::vector<std::uint16_t> depth;
};

// A depth map the caller keeps and may still be filling while rows are
// rendered (a picture streaming in): rows[y] holds row y's `width` codes,
// as in DepthMap16. An output row reads only the depth rows from
// FreeGenerator::first_source_row to last_source_row of it, so the rows
// may live in a ring that holds only those still needed.
struct DepthRows {
  int width = 0, height = 0;
  std::vector<const std::uint16_t*> rows;
};

// An RGB picture (pattern or texture), row-major, 3 bytes per pixel.
struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

enum class Linking { kSymmetric, kLeft };
// Random-dot kinds: Tessaro's four plus grey and full-colour noise; or a picture.
enum class PatternKind { kBlackWhite, k4Color, k16Color, kSuperColor, kGrey, kColour, kPicture };
enum class Guides { kNone, kTop, kBottom };
// How the depth map fills the picture (less the guide strip): whole, in
// its own proportions, the rest the far plane (contain); filling it, in
// its own proportions, cropped (cover); or stretched to it.
enum class Fit { kContain, kCover, kStretch };
enum class RowFormat { kRgb, kBgr, kGrey };

// Bounds checked by check_params.
using formats::kMaxFreeSide;  // output width or height in pixels
inline constexpr int kMaxOversample = 8;
inline constexpr int kMaxLevels = 65536;
inline constexpr double kMinPatternScale = 1e-3;  // a given pattern scale; 0 fits the picture
inline constexpr double kMaxPatternScale = 1e4;

struct FreeParams {
  int width = 0, height = 0;   // output size in pixels
  double far_separation = 0;   // pixels between linked points on the far plane
  double near_separation = 0;  // ... on the nearest plane (smaller than far)
  Linking linking = Linking::kSymmetric;
  int oversample = 1;  // 1..8
  int levels = 0;      // 0: smooth depth; N: quantised to N planes
  bool cross_eyed = false;
  bool invert = false;  // classic "invert": depth reversed
  Fit fit = Fit::kContain;
  // A strip of their own at the top or bottom; the depth map fills the rest.
  Guides guides = Guides::kNone;
  int guide_size = 0;  // 0: a size derived from the picture
  PatternKind pattern = PatternKind::kBlackWhite;
  int black_percent = 50;  // for kBlackWhite, as /rdsperc
  std::uint32_t seed = 1;
  const RgbImage* pattern_image = nullptr;  // kPicture: tiled
  double pattern_scale = 0;                 // 0: scale the picture to the far separation
  // Mapped onto the surface (pamstereogram -texfile): linked pixels take the
  // mean colour of the scene points they show; the texture's background
  // (its top-left pixel's colour) is left to the pattern.
  const RgbImage* texture = nullptr;
};

// Separations from the viewing geometry (Thimbleby, Inglis and Witten 1994):
// eye separation in inches times dpi is E; `depth_fraction` (mu) is how far the
// nearest plane comes out as a fraction of the distance to the far plane.
// s(z) = (1 - mu z) E / (2 - mu z). Returns {far, near}.
struct Separations {
  double far_px, near_px;
};
Separations separations_from_geometry(double dpi, double eye_sep_inches, double depth_fraction);

// The separation in pixels of depth z (0 far .. 1 near) between the given
// far and near separations, on the same physical model: the eye separation
// is 2 * far and mu follows from near.
double separation_at(double far_px, double near_px, double z);
// Its inverse: the depth of separation s, clamped to 0..1.
double depth_at(double far_px, double near_px, double s);

// Validates params (sizes, separations that fit the width, oversample
// range, pattern picture...): an Error with a one-line message for the
// first fault. The second form also checks the depth field.
base::Result<> check_params(const FreeParams& p);
base::Result<> check_params(const FreeParams& p, const DepthField& depth);

// Height of the guide band (0 without guides) and the guide diameter used.
int guide_band_height(const FreeParams& p);
int guide_diameter(const FreeParams& p);

// Where a depth map of the given size lands in the picture, in output
// pixels: columns x..x+width-1 and rows y..y+height-1 (beyond the picture
// when it is cropped). The rest of the picture is the far plane.
struct DepthPlacement {
  int x = 0, y = 0, width = 0, height = 0;
};
DepthPlacement depth_placement(const FreeParams& p, int depth_width, int depth_height);

// What the constructor from rows checks (the parameters, then the depth
// map's sides and rows): callers with parameters and depth from outside
// check first, so that the constructor's exception means a fault of
// the caller.
base::Result<> check_generator(const FreeParams& p, const DepthRows& depth);

class FreeGenerator {
 public:
  // The depth is resampled to its place (depth_placement). The pattern picture and the
  // texture are copied: the caller's images need not outlive the
  // constructor (and params() no longer points to them). Throws
  // std::invalid_argument with check_params' message when the parameters
  // do not hold.
  FreeGenerator(const FreeParams& params, const DepthField& depth);
  FreeGenerator(const FreeParams& params, DepthMap16 depth);
  // The rows must outlive the generator.
  FreeGenerator(const FreeParams& params, DepthRows depth);
  // The first and last depth rows that output row y reads; neither falls
  // as y grows.
  int first_source_row(int y) const;
  int last_source_row(int y) const;
  // Renders output row y (0..height-1) as width*3 RGB bytes. Const and thread-safe:
  // the row depends only on params, depth and y (per-row seeding), never on the
  // order or the thread rows are rendered in.
  void render_row(int y, std::uint8_t* rgb) const;
  // The same in the byte order a file wants: BGR (Targa) or one grey byte
  // per pixel (luminance; exact for the black and white and grey dots).
  void render_row(int y, std::uint8_t* out, RowFormat format) const;
  const FreeParams& params() const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace stereo
