// The stereogram computation on a 640x480 picture of palette indices in
// memory: frame, pattern strip, linking and top band. Okay runs it on a
// copy of the screen; the command-line tool runs it on a picture it loads.
// All random choices come from rds_rand (stereo/random.h), in the order the
// on-screen algorithm makes them.
#pragma once

#include <cstdint>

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
void draw_pattern_strip(RdsPicture pic, int kindoffset, int rdsperc);

// The Super Color strip: a ground of index 3 traced by 70 wandering threads.
void supercolor_strip(RdsPicture pic);

// One row's update of Super Color element e of the 70 (column, colour
// code + 5 * age, last sideways step): it moves on or is reborn.
inline constexpr int kSuperColorElements = 70;
void supercolor_update(std::int16_t column[], std::int16_t colorandage[], std::int16_t step[], int e);

// A column of the element's position wrapped into the strip 0..65.
int wrap_strip_column(int column);

// Builds output rows 479 up to 15 from depth rows 466 up to 2. After each
// finished row, after_row (if given) is called with the row; when it
// returns true the linking stops there. Returns true when it was stopped.
bool link_rows(RdsPicture pic, int invert, bool (*after_row)(int row));
// The same with the level of each value a depth row may hold (inversion
// included), for pictures whose depth rows hold something else than
// palette indices.
bool link_rows(RdsPicture pic, const int level_of_value[16], bool (*after_row)(int row));

// Rows 0..14 white with the two black convergence discs at (287, 7) and
// (353, 7), radius 6.
void draw_top_band(RdsPicture pic);
inline constexpr int kDiscRadius = 6;
inline constexpr int kDiscY = 7;
inline constexpr int kDiscX[2] = {287, 353};
// Whether (dx, dy) from a disc centre is covered by the disc.
bool disc_covers(int dx, int dy);

// The whole computation in order; returns true when after_row stopped it
// (the top band is then not drawn).
bool compute_stereogram(RdsPicture pic, int kindoffset, int invert, int rdsperc, int background,
                        bool (*after_row)(int row));

// The same stereogram from a picture whose drawing area holds the depth
// levels themselves (0..15) rather than their palette indices: what
// tessaro-rds reads a depth map into, a pass over the area cheaper.
void compute_stereogram_of_levels(RdsPicture pic, int kindoffset, int invert, int rdsperc, int background);

}  // namespace tessaro
