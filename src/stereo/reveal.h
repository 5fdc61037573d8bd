// Reveal: decodes a stereogram (any program's) back into its depth, 0 far
// .. 1 near, by finding per pixel the separation between matching pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "stereo/free_generator.h"

namespace stereo {

struct RevealParams {
  double min_separation = 0, max_separation = 0;  // 0,0: guess from the picture
  bool cross_eyed = false;
  int threads = 1;  // 0: all cores; the result never depends on it
};
// At most this many separations are tried (the time of reveal grows with
// them); a wider range given is refused by check_reveal and cut to its far
// end otherwise.
inline constexpr int kMaxRevealRange = 512;
// No stereogram repeats at more than this many pixels: the guess looks no
// further (nor beyond half the width), so that it stays bounded on very
// wide pictures.
inline constexpr int kMaxRevealSeparation = 4096;
// Below this share of clearly matched pixels a picture is no stereogram.
inline constexpr double kLeastRevealConfidence = 0.25;

// Validates a picture and hints for reveal: empty when fine, else a
// one-line message.
base::Result<> check_reveal(const RgbImage& stereogram, const RevealParams& p);
// The separation range reveal searches: the given one, or the one guessed
// from the picture's repeats. {0, 0} when nothing repeats.
Separations reveal_range(const RgbImage& stereogram, const RevealParams& p);

// The range a picture's separations span, looked for near one known
// beforehand (that of other frames of its animation) rather than guessed
// from its repeats: a few rows decoded, as the guess ends, over `known`
// and as far again beyond either end as it is wide (at least 16 pixels),
// a fraction of reveal_range's work. {0, 0} when too little matches there.
Separations reveal_range_near(const RgbImage& stereogram, const Separations& known, int threads);

// The separations tried, in whole pixels, and the range they stand for.
struct RevealPlan {
  int lo = 0, hi = -1;
  double far = 0, near = 0;
  bool cross_eyed = false;
  int threads = 1;
  bool give_up = false;  // stop early on a picture that matches nowhere
};
// Checks the hints, guesses or checks the range against the picture's own
// repeats: fails when nothing repeats or when the hints do not fit it.
base::Result<RevealPlan> plan_reveal(const RgbImage& stereogram, const RevealParams& p);

// A plan over a range known beforehand, taken as given (nothing guessed,
// nothing checked against the picture's repeats): depth spans `scale`,
// and the separations tried reach over `search` too, so that a picture
// whose separations go beyond the scale gets the depth of its ends there.
// Fails as check_reveal does.
base::Result<RevealPlan> plan_reveal_over(const RgbImage& stereogram, const Separations& scale,
                                          const Separations& search, const RevealParams& p);

// How much of the picture matched clearly, 0..1 (of the pixels not too
// near the left and right borders to be decoded).
struct RevealStats {
  long long clear = 0, pixels = 0;
  bool gave_up = false;  // the rows after the first part were not decoded
  double confidence() const {
    return pixels > 0 ? static_cast<double>(clear) / static_cast<double>(pixels) : 0;
  }
};

// Decodes the picture on plan.threads threads in bands of rows and hands
// each row's separations (0 where undecided) to `row` in order from the
// top. Memory grows with the width and the threads, not with the height.
RevealStats reveal_rows(const RgbImage& stereogram, const RevealPlan& plan,
                        const std::function<void(int y, const float* separations)>& row);

// Turns rows of separations into rows of depth (0 far .. 1 near), in
// order: an undecided pixel takes the depth of the nearest decided pixel on
// its row, and a row with little decided (a guide strip, a plain band)
// that of the nearest row above, or for the first rows below, that has.
class RevealDepthRows {
 public:
  RevealDepthRows(const RevealPlan& plan, int width, std::function<void(int y, const float* depth)> out);
  void push(const float* separations);
  // Rows still held back when no row was decided at all: far.
  void finish();

 private:
  RevealPlan plan_;
  int width_;
  std::function<void(int, const float*)> out_;
  int next_ = 0, held_ = 0;
  bool have_ = false;
  std::vector<float> depth_;
  std::vector<int> from_;
};

// The red/cyan anaglyph row of a row of depth: nearer points shifted right
// in red and left in cyan, nearer covering farther.
void anaglyph_row(const float* depth, int width, std::uint8_t* rgb);

// Whole pictures, for tests and small callers (no checks: a plan from the
// hints or the guess, empty results for a malformed picture).
// Per-pixel separation found (0 where undecidable), same size as the
// picture. The separation at pixel x is that of the pixel pair x - s/2 and
// x - s/2 + s (s/2 rounded down), the convention the generator links by,
// near the borders the pair that starts or ends at x.
std::vector<float> reveal_separations(const RgbImage& stereogram, const RevealParams& p);
DepthField reveal_depth(const RgbImage& stereogram, const RevealParams& p);
RgbImage reveal_anaglyph(const RgbImage& stereogram, const RevealParams& p);

}  // namespace stereo
