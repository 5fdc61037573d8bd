// The project's own deflate encoder: whatever it is given comes back from
// zlib's inflate, pieces ending byte-aligned join into one stream, and
// what repeats (a stereogram's rows) shrinks while random bytes grow by
// no more than stored blocks do.
#include "formats/deflate_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The raw deflate stream inflated by zlib; empty with `ok` false when zlib
// refuses it or it does not end.
std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& z, bool& ok) {
  z_stream s{};
  ok = inflateInit2(&s, -15) == Z_OK;
  std::vector<std::uint8_t> out(1 << 16);
  std::size_t used = 0;
  s.next_in = const_cast<Bytef*>(z.data());
  s.avail_in = static_cast<uInt>(z.size());
  int r = Z_OK;
  while (ok && r == Z_OK) {
    if (used == out.size()) out.resize(out.size() * 2);
    s.next_out = out.data() + used;
    s.avail_out = static_cast<uInt>(out.size() - used);
    r = inflate(&s, Z_NO_FLUSH);
    used = out.size() - s.avail_out;
    if (r == Z_BUF_ERROR && s.avail_in == 0) break;
  }
  ok = ok && r == Z_STREAM_END && s.avail_in == 0;
  inflateEnd(&s);
  out.resize(used);
  return out;
}

std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return v;
}

// Rows of random colour dots repeating at a separation that drifts, as
// a stereogram's do, with a filter byte in front of each.
std::vector<std::uint8_t> stereogram_rows(int width, int height) {
  std::vector<std::uint8_t> v;
  const auto dots = random_bytes(static_cast<std::size_t>(width) * 3 * height, 7);
  for (int y = 0; y < height; ++y) {
    v.push_back(0);
    const std::size_t row = v.size();
    for (int x = 0; x < width * 3; ++x) {
      const int sep = 3 * (90 + (x / 300 + y / 40) % 7);
      v.push_back(x < sep ? dots[static_cast<std::size_t>(y) * width * 3 + x] : v[row + x - sep]);
    }
  }
  return v;
}

// Random black and white dots: two byte values, about a bit each.
std::vector<std::uint8_t> black_and_white(std::size_t n) {
  auto v = random_bytes(n, 11);
  for (auto& b : v) b = b & 1 ? 255 : 0;
  return v;
}

// Bytes whose counts grow as the Fibonacci numbers, shuffled: their
// Huffman tree is deeper than deflate's 15 bits.
std::vector<std::uint8_t> skewed_counts() {
  std::vector<std::uint8_t> v;
  std::uint32_t a = 1, b = 1;
  for (int k = 0; k < 26; ++k) {
    v.insert(v.end(), a, static_cast<std::uint8_t>(k * 9));
    const std::uint32_t c = a + b;
    a = b;
    b = c;
  }
  std::uint32_t seed = 5;
  for (std::size_t i = v.size(); i > 1; --i) {
    seed = seed * 1103515245u + 12345u;
    std::swap(v[i - 1], v[(seed >> 8) % i]);
  }
  return v;
}

struct Piece {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

std::vector<Piece> pieces() {
  std::vector<std::uint8_t> zeros(300000, 0);
  std::vector<std::uint8_t> window_edge = random_bytes(40000, 3);
  // A match exactly a window back, and one a byte beyond it.
  for (int i = 0; i < 300; ++i) window_edge[32768 + 1000 + i] = window_edge[1000 + i];
  for (int i = 0; i < 300; ++i) window_edge[32769 + 5000 + i] = window_edge[5000 + i];
  return {{"Empty", {}},
          {"OneByte", {200}},
          {"ThreeBytes", {1, 1, 1}},
          {"Zeros", zeros},
          {"Random", random_bytes(200000, 1)},
          {"WindowEdge", window_edge},
          {"Stereogram", stereogram_rows(700, 60)},
          {"HighBytes", std::vector<std::uint8_t>(70000, 0xf0)},
          {"BlackAndWhite", black_and_white(100000)},
          {"SkewedCounts", skewed_counts()}};
}

TEST(DeflateEncoder, EveryPieceInflatesBackInEitherEnd) {
  for (const Piece& p : pieces()) {
    SCOPED_TRACE(p.name);
    for (const auto end : {formats::DeflateEnd::kFinal, formats::DeflateEnd::kSync}) {
      std::vector<std::uint8_t> z;
      formats::deflate_piece(p.bytes.data(), p.bytes.size(), end, z);
      EXPECT_LE(z.size(), formats::deflate_piece_bound(p.bytes.size()));
      // A synced piece is not final: a final empty piece ends it.
      if (end == formats::DeflateEnd::kSync)
        formats::deflate_piece(nullptr, 0, formats::DeflateEnd::kFinal, z);
      bool ok = false;
      EXPECT_TRUE(inflated(z, ok) == p.bytes);
      EXPECT_TRUE(ok);
    }
  }
}

TEST(DeflateEncoder, SyncedPiecesJoinIntoOneStream) {
  std::vector<std::uint8_t> all, z;
  const auto list = pieces();
  for (std::size_t i = 0; i < list.size(); ++i) {
    all.insert(all.end(), list[i].bytes.begin(), list[i].bytes.end());
    formats::deflate_piece(list[i].bytes.data(), list[i].bytes.size(),
                           i + 1 == list.size() ? formats::DeflateEnd::kFinal : formats::DeflateEnd::kSync,
                           z);
  }
  bool ok = false;
  EXPECT_TRUE(inflated(z, ok) == all);
  EXPECT_TRUE(ok);
}

TEST(DeflateEncoder, RepeatsShrinkAndRandomBytesStayStored) {
  const auto rows = stereogram_rows(1200, 100);
  std::vector<std::uint8_t> z;
  formats::deflate_piece(rows.data(), rows.size(), formats::DeflateEnd::kFinal, z);
  EXPECT_LT(z.size(), rows.size() / 3) << "the repeats at the separation are found";
  const auto dots = black_and_white(80000);
  z.clear();
  formats::deflate_piece(dots.data(), dots.size(), formats::DeflateEnd::kFinal, z);
  EXPECT_LT(z.size(), dots.size() / 4) << "codes made for the piece";
  const auto noise = random_bytes(100000, 5);
  z.clear();
  formats::deflate_piece(noise.data(), noise.size(), formats::DeflateEnd::kFinal, z);
  EXPECT_LE(z.size(), noise.size() + 5 * 2);
}

}  // namespace
