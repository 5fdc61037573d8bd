// The project's own inflater gives zlib's bytes for every kind of block,
// fed in pieces of any size, and refuses what zlib refuses.
#include "formats/inflate_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

using formats::InflateStream;

// Raw deflate of `raw` by zlib with this level and strategy.
std::string deflate_raw(const std::string& raw, int level, int strategy) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
  std::string out(deflateBound(&z, static_cast<uLong>(raw.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// What zlib makes of a raw deflate stream: its bytes, or nothing when it
// does not reach the stream's end.
bool zlib_inflate(const std::string& in, std::string& out) {
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  out.clear();
  int r = Z_OK;
  char buf[4096];
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
    if (r == Z_OK && z.avail_out == sizeof buf && z.avail_in == 0) break;  // wants more input
  }
  inflateEnd(&z);
  return r == Z_STREAM_END;
}

struct Result {
  InflateStream::Status status = InflateStream::Status::kMore;
  std::string out;
};

// Ours, with input and room given `in_piece` and `out_piece` bytes at a
// time (0: at random, 1 to 300).
Result ours(const std::string& in, std::size_t in_piece, std::size_t out_piece, unsigned seed = 1) {
  std::mt19937 rng(seed);
  auto piece = [&](std::size_t p) { return p != 0 ? p : static_cast<std::size_t>(rng() % 300 + 1); };
  InflateStream inflater;
  Result r;
  const auto* next = reinterpret_cast<const std::uint8_t*>(in.data());
  std::size_t given = 0;
  for (int stalled = 0; stalled < 4;) {
    std::size_t in_left = std::min(piece(in_piece), in.size() - given);
    const std::size_t in_at = in_left;
    std::uint8_t buf[512];
    std::size_t room = std::min<std::size_t>(piece(out_piece), sizeof buf);
    std::uint8_t* out = buf;
    const std::uint8_t* from = next;
    r.status = inflater.run(next, in_left, out, room);
    given += in_at - in_left;
    r.out.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(out - buf));
    if (r.status != InflateStream::Status::kMore) break;
    stalled = next == from && out == buf && given == in.size() ? stalled + 1 : 0;
  }
  return r;
}

std::string sample_data(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  // Runs, repeats from far back, noise: every kind of match and literal.
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned k = rng() % 10;
    if (k < 3 && i > 40000)
      s[i] = s[i - 32768 + rng() % 3];
    else if (k < 6 && i > 200)
      s[i] = s[i - 1 - rng() % 200];
    else if (k < 8)
      s[i] = static_cast<char>(i / 97);
    else
      s[i] = static_cast<char>(rng());
  }
  return s;
}

TEST(InflateStream, GivesZlibsBytesForEveryBlockKindAndPiecing) {
  const std::string raw = sample_data(200000, 3);
  struct Case {
    const char* what;
    int level, strategy;
  };
  const Case cases[] = {
      {"stored", 0, Z_DEFAULT_STRATEGY},   {"fixed", 6, Z_FIXED}, {"dynamic", 9, Z_DEFAULT_STRATEGY},
      {"Huffman only", 6, Z_HUFFMAN_ONLY}, {"runs", 6, Z_RLE},    {"fast", 1, Z_DEFAULT_STRATEGY}};
  for (const Case& c : cases) {
    const std::string packed = deflate_raw(raw, c.level, c.strategy);
    for (const auto& [in_piece, out_piece] :
         std::vector<std::pair<std::size_t, std::size_t>>{{packed.size(), 512}, {1, 512}, {0, 0}, {7, 1}}) {
      const Result r = ours(packed, in_piece, out_piece);
      EXPECT_EQ(r.status, InflateStream::Status::kEnd)
          << c.what << " in " << in_piece << ", out " << out_piece;
      EXPECT_TRUE(r.out == raw) << c.what << " in " << in_piece << ", out " << out_piece;
    }
  }
}

TEST(InflateStream, EmptyAndTinyStreams) {
  for (const std::string& raw : {std::string(), std::string("a"), std::string(70000, 'z')}) {
    const Result r = ours(deflate_raw(raw, 6, Z_DEFAULT_STRATEGY), 0, 0);
    EXPECT_EQ(r.status, InflateStream::Status::kEnd);
    EXPECT_EQ(r.out, raw);
  }
}

// Whole bytes after the stream are held, not decoded: the zlib trailer
// of a PNG's image data is read from them.
TEST(InflateStream, BytesAfterTheEndAreHeldWhole) {
  const std::string packed = deflate_raw("depth maps", 6, Z_DEFAULT_STRATEGY) + "\x12\x34\x56";
  InflateStream inflater;
  const auto* in = reinterpret_cast<const std::uint8_t*>(packed.data());
  std::size_t in_left = packed.size();
  std::uint8_t buf[64];
  std::uint8_t* out = buf;
  std::size_t room = sizeof buf;
  ASSERT_EQ(inflater.run(in, in_left, out, room), InflateStream::Status::kEnd);
  std::uint64_t bits = inflater.held_bits() >> (inflater.held_bit_count() % 8);
  std::string after;
  for (int k = 0; k < inflater.held_bit_count() / 8; ++k, bits >>= 8) after += static_cast<char>(bits & 255);
  after.append(reinterpret_cast<const char*>(in), in_left);
  EXPECT_EQ(after, "\x12\x34\x56");
}

// Damage of every kind: ours ends where zlib ends, refusing when zlib
// refuses, and never gives bytes beyond the room.
TEST(InflateStream, RefusesWhatZlibRefuses) {
  const std::string raw = sample_data(30000, 5);
  const struct {
    const char* what;
    std::string bytes;
  } named[] = {
      {"reserved block type", std::string("\x07", 1)},
      {"stored lengths that disagree", std::string("\x01\x05\x00\xfa\xfe"
                                                   "abcde",
                                                   10)},
      {"a distance before the start", std::string("\x03\x02\x00", 3)},
      {"too many length symbols", std::string("\xfd\xff\xff\xff", 4)},
      {"cut short", deflate_raw(raw, 9, Z_DEFAULT_STRATEGY).substr(0, 5000)},
  };
  for (const auto& n : named) {
    std::string expected;
    const bool zlib_ok = zlib_inflate(n.bytes, expected);
    const Result r = ours(n.bytes, 0, 0);
    EXPECT_FALSE(zlib_ok) << n.what;
    EXPECT_NE(r.status, InflateStream::Status::kEnd) << n.what;
  }
  // Random damage to streams of each kind: the same verdict and bytes.
  std::mt19937 rng(11);
  int refused = 0;
  for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY}) {
    const std::string packed = deflate_raw(raw.substr(0, 3000), 9, strategy);
    for (int k = 0; k < 300; ++k) {
      std::string d = packed;
      for (int e = 0; e < 1 + k % 3; ++e) d[rng() % d.size()] ^= static_cast<char>(1 << (rng() % 8));
      std::string expected;
      const bool zlib_ok = zlib_inflate(d, expected);
      const Result r = ours(d, 0, 0, static_cast<unsigned>(k));
      ASSERT_EQ(r.status == InflateStream::Status::kEnd, zlib_ok)
          << "strategy " << strategy << ", case " << k;
      if (zlib_ok) {
        ASSERT_TRUE(r.out == expected) << "strategy " << strategy << ", case " << k;
      }
      refused += zlib_ok ? 0 : 1;
    }
  }
  EXPECT_GT(refused, 100);  // the damage did reach the decoder
}

}  // namespace
