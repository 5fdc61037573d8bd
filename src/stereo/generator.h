// The stereogram computation on a 640x480 picture of palette indices in
// memory: frame, pattern strip, linking and top band. OKAY runs it on a
// copy of the screen, the live view on another, tessaro-rds on a picture
// it loads: all through compute_stereogram. All random choices come from
// the random state handed in (stereo/random.h), in the order the
// on-screen algorithm makes them.
#pragma once

#include <cstdint>
#include <functional>

#include "geometry/geometry.h"

namespace tessaro {

using RdsPicture = std::uint8_t[geometry::kScreenHeight][geometry::kScreenWidth];

// Kind offsets: 16 * (kind - 1).
inline constexpr int kKindBlackWhite = 0;
inline constexpr int kKind4Color = 16;
inline constexpr int kKind16Color = 32;
inline constexpr int kKindSuperColor = 48;

// First and last output rows, and the distance to the depth row driving each.
inline constexpr int kFirstOutputRow = 15;
inline constexpr int kLastOutputRow = 479;
inline constexpr int kDepthRowOffset = 13;
inline constexpr int kStripWidth = 66;

// White everywhere outside the drawing area, columns 638..639 at the
// background level (they extend the depth map to the right edge).
void paint_frame(RdsPicture pic, int background);

// The random dots of columns 0..65, rows 15..479, for the given kind.
void draw_pattern_strip(RdsPicture pic, int kindoffset, int rdsperc, std::uint32_t& random);

// The Super Color strip: a ground of index 3 traced by 70 wandering threads.
void supercolor_strip(RdsPicture pic, std::uint32_t& random);

// One row's update of Super Color element e of the 70 (column, colour
// code + 5 * age, last sideways step): it moves on or is reborn.
inline constexpr int kSuperColorElements = 70;
void supercolor_update(std::int16_t column[], std::int16_t colorandage[], std::int16_t step[], int e,
                       std::uint32_t& random);

// A column of the element's position wrapped into the strip 0..65.
int wrap_strip_column(int column);

// After each finished output row: true stops the linking there. The
// random state may be changed meanwhile (the live view gives each row its
// own).
using AfterRow = std::function<bool(int row)>;

// Builds output rows 479 up to 15 from depth rows 466 up to 2, calling
// after_row (if given) after each. Returns true when it was stopped.
bool link_rows(RdsPicture pic, int invert, std::uint32_t& random, const AfterRow& after_row = {});
// The same with the level of each value a depth row may hold (inversion
// included), for pictures whose depth rows hold something else than
// palette indices.
bool link_rows(RdsPicture pic, const int level_of_value[16], std::uint32_t& random,
               const AfterRow& after_row = {});

// Rows 0..14 white with the two black convergence discs at (287, 7) and
// (353, 7), radius 6.
void draw_top_band(RdsPicture pic);
inline constexpr int kDiscRadius = 6;
inline constexpr int kDiscY = 7;
inline constexpr int kDiscX[2] = {287, 353};
// Whether (dx, dy) from a disc centre is covered by the disc.
bool disc_covers(int dx, int dy);

// What a stereogram is made with: its kind, inversion, black-dot threshold
// and background level, as OKAY's dialogs set them.
struct StereogramSettings {
  int kindoffset = kKindBlackWhite;
  int invert = 0;
  int rdsperc = 50;
  int background = 7;
  // The drawing area holds the depth levels themselves (0..15) rather
  // than their palette indices: what tessaro-rds reads a depth map into, a
  // pass over the area cheaper.
  bool levels = false;
};

// What a caller watches of a run as it goes; both may be empty.
struct StereogramSteps {
  // After the frame and the pattern strip, before the linking.
  std::function<void()> before_linking;
  AfterRow after_row;
};

// The whole computation in order, drawing from `random`; returns true when
// after_row stopped it (the top band is then not drawn).
bool compute_stereogram(RdsPicture pic, const StereogramSettings& settings, std::uint32_t& random,
                        const StereogramSteps& steps = {});

}  // namespace tessaro
