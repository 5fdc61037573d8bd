// The viewing geometry and the checks on the free generator's parameters.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "stereo/free_generator.h"

namespace stereo {

namespace {

// The physical model's mu for given far and near separations: with the
// eye separation E = 2 * far, s(1) = near solves to this.
double mu_of(double far_px, double near_px) {
  return 2 * (far_px - near_px) / (2 * far_px - near_px);
}

// Zero, negative numbers, infinity and NaN all fail.
bool finite_positive(double v) {
  return std::isfinite(v) && v > 0;
}

// Returns the fault as a phrase that starts with `what`, or an empty string when there is none.
// The image is dereferenced at once, so callers rule out null first.
std::string image_problem(const RgbImage* img, const char* what) {
  if (img->width <= 0 || img->height <= 0) return std::string(what) + " has no pixels";
  if (img->width > kMaxFreeSide || img->height > kMaxFreeSide)
    return std::string(what) + " is larger than " + std::to_string(kMaxFreeSide) + " pixels a side";
  // PatternSource and TextureSource index the bytes by width and height alone, so a short buffer
  // would be read past its end. The product is formed in size_t, not int.
  if (img->rgb.size() != static_cast<std::size_t>(img->width) * static_cast<std::size_t>(img->height) * 3)
    return std::string(what) + " has the wrong number of bytes for its size";
  return {};
}

}  // namespace

// At 96 dpi, 2.5 inches and a fraction of 0.4, E is 240, far is 120 and near is 0.6 * 240 / 1.6 =
// 90. A fraction of 0 makes both equal, which check_params refuses.
Separations separations_from_geometry(double dpi, double eye_sep_inches, double depth_fraction) {
  const double e = dpi * eye_sep_inches;
  return {e / 2, (1 - depth_fraction) * e / (2 - depth_fraction)};
}

// Not linear in z: with far 120 and near 90, mu is 0.4 and z = 0.5 gives 0.8 * 240 / 1.8 = 106.7,
// not 105.
double separation_at(double far_px, double near_px, double z) {
  const double mu = mu_of(far_px, near_px);
  return (1 - mu * z) * 2 * far_px / (2 - mu * z);
}

double depth_at(double far_px, double near_px, double s) {
  const double mu = mu_of(far_px, near_px);
  // Equal separations give mu = 0 and would divide by zero below; the negated test catches NaN
  // too.
  if (!(mu > 0)) return 0;
  const double z = 2 * (far_px - s) / (mu * (2 * far_px - s));
  // A separation of exactly 2 * far divides by zero, and std::clamp does not turn NaN into a
  // number, so non-finite results become the far plane first.
  return std::clamp(std::isfinite(z) ? z : 0.0, 0.0, 1.0);
}

int guide_diameter(const FreeParams& p) {
  if (p.guide_size > 0) return p.guide_size;
  // The classic discs are 13 pixels across at a 66-pixel separation.
  return std::max(3, static_cast<int>(std::lround(p.far_separation / 5)));
}

int guide_band_height(const FreeParams& p) {
  if (p.guides == Guides::kNone) return 0;
  // A margin of a sixth of the diameter, at least one pixel, lies above and below: 13 gives 13 + 2
  // * 2 = 17 rows.
  return guide_diameter(p) + 2 * std::max(1, guide_diameter(p) / 6);
}

// A 400x400 map in an 800x600 picture without guides has scales 2 and 1.5. Contain takes 1.5 and
// gives 600x600 at x = 100; cover takes 2 and gives 800x800 at y = -100.
DepthPlacement depth_placement(const FreeParams& p, int depth_width, int depth_height) {
  const int band = guide_band_height(p);
  const int top = p.guides == Guides::kTop ? band : 0;
  const int w = p.width, h = p.height - band;
  if (p.fit == Fit::kStretch || depth_width <= 0 || depth_height <= 0) return {0, top, w, h};
  const double sx = static_cast<double>(w) / depth_width, sy = static_cast<double>(h) / depth_height;
  const double s = p.fit == Fit::kContain ? std::min(sx, sy) : std::max(sx, sy);
  // The side that decides the scale keeps the picture's size exactly.
  int fw = s == sx ? w : static_cast<int>(std::lround(depth_width * s));
  int fh = s == sy ? h : static_cast<int>(std::lround(depth_height * s));
  // Rounding may take a very narrow map to 0 pixels, or leave a covering one short of the edge.
  // The clamp needs w and h of at least 1, which check_params ensures.
  fw = p.fit == Fit::kContain ? std::clamp(fw, 1, w) : std::max(fw, w);
  fh = p.fit == Fit::kContain ? std::clamp(fh, 1, h) : std::max(fh, h);
  return {(w - fw) / 2, top + (h - fh) / 2, fw, fh};
}

// The order matters: separations are known to be finite before they are compared or used to derive
// the guide diameter.
base::Result<> check_params(const FreeParams& p) {
  const std::string side = std::to_string(kMaxFreeSide);
  if (p.width <= 0 || p.height <= 0) return base::Error("the picture size must be at least 1x1");
  if (p.width > kMaxFreeSide || p.height > kMaxFreeSide)
    return base::Error("the picture may be at most " + side + " pixels wide and high");
  if (p.oversample < 1 || p.oversample > kMaxOversample)
    return base::Error("oversampling must be 1 to " + std::to_string(kMaxOversample));
  if (!finite_positive(p.far_separation) || !finite_positive(p.near_separation))
    return base::Error("separations must be positive numbers of pixels");
  // Strictly smaller keeps mu above 0, which depth_at divides by.
  if (p.near_separation >= p.far_separation)
    return base::Error("the near separation must be smaller than the far one");
  if (p.near_separation * p.oversample < 1) return base::Error("the near separation is less than one sample");
  if (p.far_separation >= p.width)
    return base::Error("the far separation does not fit in the picture's width");
  if (p.levels < 0 || p.levels == 1 || p.levels > kMaxLevels)
    return base::Error("levels must be 0 (smooth) or 2 to " + std::to_string(kMaxLevels));
  // PatternSource scales this to a limit of 0 to 65536 compared with 16 random bits, so 0 gives no
  // black dots and 100 only black ones.
  if (p.black_percent < 0 || p.black_percent > 100)
    return base::Error("the black share must be 0 to 100 percent");
  if (p.guide_size < 0) return base::Error("the guide size must not be negative");
  if (p.guides != Guides::kNone) {
    if (guide_diameter(p) >= p.far_separation)
      return base::Error("the guides are wider than the far separation");
    // At least one row must remain for the depth map.
    if (guide_band_height(p) >= p.height) return base::Error("the guides do not fit in the picture's height");
  }
  if (p.pattern == PatternKind::kPicture) {
    if (p.pattern_image == nullptr) return base::Error("a picture pattern needs a picture");
    if (std::string e = image_problem(p.pattern_image, "the pattern picture"); !e.empty())
      return base::Error(e);
  }
  if (!std::isfinite(p.pattern_scale) || p.pattern_scale < 0)
    return base::Error("the pattern scale must be positive");
  // Exactly 0 passes, as it asks for one picture width per far separation.
  if (p.pattern_scale > 0 && (p.pattern_scale < kMinPatternScale || p.pattern_scale > kMaxPatternScale))
    return base::Error("the pattern scale must be 0.001 to 10000");
  if (p.texture != nullptr) {
    if (std::string e = image_problem(p.texture, "the texture"); !e.empty()) return base::Error(e);
  }
  return {};
}

base::Result<> check_params(const FreeParams& p, const DepthField& depth) {
  BASE_TRY(check_params(p));
  if (depth.width <= 0 || depth.height <= 0) return base::Error("the depth map has no pixels");
  if (depth.width > kMaxFreeSide || depth.height > kMaxFreeSide)
    return base::Error("the depth map may be at most " + std::to_string(kMaxFreeSide) +
                       " pixels wide and high");
  if (depth.depth.size() != static_cast<std::size_t>(depth.width) * static_cast<std::size_t>(depth.height))
    return base::Error("the depth map has the wrong number of values for its size");
  return {};
}

}  // namespace stereo
