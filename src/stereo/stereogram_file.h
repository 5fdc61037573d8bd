// The stereogram file without the screen: 640 x 480 palette indices (row
// after row from the top) and a palette already scaled by RecalcCols become
// the file bytes, header included; Super Color rewrites `pal` row by row
// with CalcCols, as the export does. `out` needs
// tessaro::stereogram_file_size(kindoffset) bytes; for a grey file it may
// overlap the indices, starting up to a header before them (the file is
// then encoded over the picture in place).
#pragma once

#include <cstdint>

namespace tessaro {

long stereogram_file_size(int kindoffset);
void encode_stereogram(const std::uint8_t* indices, std::int16_t pal[16][3], int kindoffset,
                       std::uint8_t* out);

}  // namespace tessaro
