// A raw deflate encoder of our own, for the builds that have no zlib (the
// page's maker): LZ77 over a 32 kB window, each position looked up by a
// hash of its next four bytes with one candidate (greedy, as zlib's
// fastest levels), in one block of Huffman codes made for the piece (or
// the fixed ones, when shorter). Stereograms repeat at the separation,
// which the matches find; black and white dots take about a bit each; a
// piece that would come out larger than it is goes as stored blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace formats {

// How an encoded piece ends: byte-aligned and open for more blocks (an
// empty stored block after it, as zlib's Z_SYNC_FLUSH), or as the
// stream's last block.
enum class DeflateEnd { kSync, kFinal };

// Appends `n` bytes of `in`, encoded on their own (no match reaches
// before `in`), to `out`.
void deflate_piece(const std::uint8_t* in, std::size_t n, DeflateEnd end, std::vector<std::uint8_t>& out);

// The most bytes deflate_piece appends for `n` bytes.
std::size_t deflate_piece_bound(std::size_t n);

}  // namespace formats
