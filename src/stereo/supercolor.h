// The Super Color pattern's colours: the ground ramp that runs down the
// stereogram and the colour codes its threads are born with.
#pragma once

#include <cstdint>

namespace tessaro {

// The ground colour (8-bit red, green, blue) of Super Color row a, 0..464
// from the first output row down.
void supercolor_ground(int a, int ground[3]);

// The palette of Super Color row a: entries 3 (the ground), 2 (half of it)
// and 5 (half way to white).
void CalcCols(std::int16_t pal[16][3], int a);

// A thread's colour code at birth.
void GetNewCol(std::int16_t& colorandage, std::uint32_t& random);

}  // namespace tessaro
