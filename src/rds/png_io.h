// PNG encoding of a finished stereogram.
#pragma once

#include <cstdint>
#include <vector>

namespace rds {

// The stereogram file bytes as the export writes them (Targa header, then
// grey bytes or blue, green, red triples, rows from the top) re-encoded
// as a PNG of the same pixels: grey for Black/White, RGB otherwise.
bool targa_to_png(const std::vector<std::uint8_t>& targa, bool grey, std::vector<std::uint8_t>& png);

}  // namespace rds
