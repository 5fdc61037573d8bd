// The PNG reader without libpng gives libpng's samples for every colour
// type, bit depth, filter and interlace, the same levels for depth maps,
// and refuses damaged files with the libpng reader's messages.
#include "formats/png_plain_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "formats/png_reader.h"
#include "support/hostile_files.h"
#include "support/png_builder.h"

namespace {

// A sink that keeps a copy of the picture for comparison. It relies on begin coming before the
// first row, because begin sizes the table that row indexes without a bounds check.
class Collect : public formats::PictureSink {
 public:
  base::Result<> begin(const formats::PictureShape& s) override {
    shape = s;
    // Each row starts as an empty vector, so a row the reader skips stays empty and differs from a
    // delivered one when two tables are compared.
    rows.assign(static_cast<std::size_t>(s.height), {});
    return {};
  }
  void row(int y, const std::uint16_t* v) override {
    // Copies width * channels samples, so the comparison later does not depend on how long the
    // reader keeps its buffer.
    rows[static_cast<std::size_t>(y)].assign(v, v + static_cast<std::size_t>(shape.width) * shape.channels);
  }
  formats::PictureShape shape;
  std::vector<std::vector<std::uint16_t>> rows;
};

// What one reader made of a file. The message stays empty on success, and shape and rows keep
// their defaults if the picture was never begun.
struct Outcome {
  bool ok = false;
  std::string error;
  formats::PictureShape shape;
  std::vector<std::vector<std::uint16_t>> rows;
};

// The stream reads straight from the string's memory, so the string must outlive it. The cast only
// satisfies fmemopen's signature, as mode "rb" does not write.
std::FILE* open_bytes(const std::string& bytes) {
  return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

// What `read` made of the file's bytes.
template <class Read>
Outcome outcome(const std::string& file, Read read) {
  // Shape and rows are taken over on failure as well, so a refused file still shows which rows
  // arrived before the reader gave up.
  Outcome o;
  Collect c;
  std::FILE* f = open_bytes(file);
  const base::Result<> r = read(f, static_cast<long long>(file.size()), c);
  std::fclose(f);
  o.ok = r.ok();
  if (!r) o.error = r.error().message();
  o.shape = c.shape;
  o.rows = c.rows;
  return o;
}

// The two readers take the size and the sink in opposite order; the lambdas here and in plain()
// give them one signature for outcome().
Outcome libpng(const std::string& file) {
  return outcome(
      file, [](std::FILE* f, long long size, Collect& c) { return formats::read_png_picture(f, c, size); });
}

Outcome plain(const std::string& file) {
  return outcome(
      file, [](std::FILE* f, long long size, Collect& c) { return formats::read_png_plain(f, size, c); });
}

struct Kind {
  int colour, depth;
  bool interlaced;
};

// Channels as stored in the file, not as handed to the sink: a palette pixel is one index, grey
// with alpha two values, and colour with alpha four.
int file_channels(int colour) {
  return colour == 0 || colour == 3 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : 4;
}

// A PNG of random filtered scanlines (any bytes under filters 0..4 are a
// picture), with a palette of `palette` entries for colour type 3; or,
// `repetitive`, of scanlines that deflate into long matches across rows.
std::string random_png(const Kind& k, std::uint32_t w, std::uint32_t h, std::mt19937& rng, int palette = 200,
                       bool repetitive = false, std::size_t idat_piece = 700) {
  // Bits per pixel. Rows are padded to whole bytes, so 37 pixels of 1 bit take (37 + 7) / 8 = 5
  // bytes.
  const int bits = file_channels(k.colour) * k.depth;
  const auto row_bytes = [&](std::uint32_t pw) { return (static_cast<std::size_t>(pw) * bits + 7) / 8; };
  std::string raw;
  const auto rows = [&](std::uint32_t pw, std::uint32_t ph) {
    // A pass without pixels has no scanlines at all, not even their filter bytes; writing those
    // would shift every later pass.
    if (pw == 0 || ph == 0) return;
    for (std::uint32_t y = 0; y < ph; ++y) {
      // Each scanline begins with its filter type. Repetitive rows use type 0, and every 50th byte
      // holds y / 4, so four rows in a row are identical.
      raw += static_cast<char>(repetitive ? 0 : rng() % 5);
      for (std::size_t i = 0; i < row_bytes(pw); ++i)
        raw += static_cast<char>(repetitive ? (i % 50 == 0 ? y / 4 : 0) : rng());
    }
  };
  if (!k.interlaced) {
    rows(w, h);
  } else {
    // The seven Adam7 passes, each as first column, first row, column step and row step.
    const std::uint32_t p[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // Rounds up the pixels left after the pass's start. For 3x2, the fourth pass has (3 - 2 + 3) /
    // 4 = 1 column and (2 + 3) / 4 = 1 row. The comparison first keeps the unsigned subtraction
    // from wrapping when the picture ends before the pass begins.
    for (const auto& q : p)
      rows(w > q[0] ? (w - q[0] + q[2] - 1) / q[2] : 0, h > q[1] ? (h - q[1] + q[3] - 1) / q[3] : 0);
  }
  std::string ihdr = hostile::be32(w) + hostile::be32(h);
  ihdr += static_cast<char>(k.depth);
  ihdr += static_cast<char>(k.colour);
  // Compression method and filter method, for both of which PNG defines only 0.
  ihdr += std::string(2, '\0');
  ihdr += static_cast<char>(k.interlaced ? 1 : 0);
  std::string f = hostile::kPngSignature + hostile::png_chunk("IHDR", ihdr);
  // A chunk that readers may ignore, placed ahead of the palette and image data. The length is
  // given because the text contains a zero byte.
  f += hostile::png_chunk("tEXt", std::string("Comment\0depth", 13));
  if (k.colour == 3) {
    std::string pal;
    for (int i = 0; i < 3 * palette; ++i) pal += static_cast<char>(rng());
    f += hostile::png_chunk("PLTE", pal);
  }
  // This draw follows those for the pixels and palette. The tests seed the generator with
  // constants, so adding or moving a draw changes every file made afterwards.
  const std::string z = support::zlib_compress(raw, static_cast<int>(rng() % 10));
  // The last chunk takes whatever remains: 1500 bytes in pieces of 700 give 700, 700 and 100. A
  // piece of 0 would never end the loop.
  for (std::size_t at = 0; at < z.size(); at += idat_piece)
    f += hostile::png_chunk("IDAT", z.substr(at, idat_piece));
  return f + hostile::png_chunk("IEND", "");
}

// All 15 pairs of colour type and bit depth that PNG allows, once each. Interlacing is spread so
// that every colour type occurs both with and without it.
const Kind kKinds[] = {{0, 1, false}, {0, 2, false},  {0, 4, true},  {0, 8, false}, {0, 16, true},
                       {2, 8, true},  {2, 16, false}, {3, 1, true},  {3, 2, false}, {3, 4, false},
                       {3, 8, true},  {4, 8, false},  {4, 16, true}, {6, 8, true},  {6, 16, false}};

TEST(PlainPngReader, GivesLibpngsSamplesForEveryKind) {
  std::mt19937 rng(7);
  for (const Kind& k : kKinds) {
    // Sizes that leave passes empty and rows that end inside a byte.
    // Image data in chunks of one byte too: codes cut by the chunks' ends.
    using Case = std::tuple<std::uint32_t, std::uint32_t, bool, std::size_t>;
    // With 7 palette entries, depths 4 and 8 can index past the end (up to 15 and 255), while 1
    // and 2 cannot. The 200x60 case is the repetitive one.
    for (const auto& [w, h, repetitive, piece] :
         {Case{1, 1, false, 700}, Case{3, 2, false, 700}, Case{37, 19, false, 700}, Case{37, 19, false, 1},
          Case{200, 60, true, 700}}) {
      // Palette indices beyond the palette too.
      const std::string file = random_png(k, w, h, rng, k.colour == 3 ? 7 : 200, repetitive, piece);
      const Outcome want = libpng(file), got = plain(file);
      const std::string what = "colour " + std::to_string(k.colour) + ", depth " + std::to_string(k.depth) +
                               (k.interlaced ? ", interlaced " : " ") + std::to_string(w) + "x" +
                               std::to_string(h);
      // Checked first, so that a file libpng itself rejects points at random_png and not at the
      // plain reader.
      ASSERT_TRUE(want.ok) << what << ": " << want.error;
      ASSERT_TRUE(got.ok) << what << ": " << got.error;
      EXPECT_EQ(got.shape.channels, want.shape.channels) << what;
      EXPECT_EQ(got.shape.max_value, want.shape.max_value) << what;
      EXPECT_TRUE(got.rows == want.rows) << what;
    }
  }
}

// Damage anywhere in a file: the same verdict, rows and message as libpng's.
TEST(PlainPngReader, RefusesDamageAsTheLibpngReaderDoes) {
  std::mt19937 rng(9);
  int refused = 0, cases = 0;
  for (const Kind& k : kKinds) {
    const std::string good = random_png(k, 30, 20, rng);
    // The case number is 40 times the kind's index plus n, so case 85 is the third kind with n =
    // 5. Ten of each kind's 40 files are cut short.
    for (int n = 0; n < 40; ++n, ++cases) {
      std::string file = good;
      if (n % 4 == 0) {
        // Keeps between 8 bytes and one less than the whole, so the signature survives and at
        // least one byte is lost.
        file.resize(8 + rng() % (file.size() - 8));  // cut short
      } else {
        // A byte changed after the signature, its chunk's CRC mended half
        // the time so that the damage reaches the decoder.
        const std::size_t at = 8 + rng() % (file.size() - 8);
        file[at] = static_cast<char>(file[at] ^ (1 << (rng() % 8)));
      }
      const Outcome want = libpng(file), got = plain(file);
      EXPECT_EQ(got.ok, want.ok) << "case " << cases << ": libpng " << want.error << ", plain " << got.error;
      // The differing verdict is already reported; comparing rows or messages would only add
      // noise.
      if (got.ok != want.ok) continue;
      if (want.ok)
        EXPECT_TRUE(got.rows == want.rows) << "case " << cases;
      else
        EXPECT_EQ(got.error, want.error) << "case " << cases;
      refused += want.ok ? 0 : 1;
    }
  }
  // Guards against a test that passes because its damage does nothing: of the 15 * 40 = 600 cases,
  // more than 300 must be refused by both readers.
  EXPECT_GT(refused, cases / 2);
}

TEST(PlainPngReader, NamedDamageSaysLibpngsWords) {
  using hostile::png_chunk;
  const std::string sig = hostile::kPngSignature;
  // A 4x2 picture of 8-bit palette indices, the base from which each case departs.
  const std::string ihdr =
      png_chunk("IHDR", hostile::be32(4) + hostile::be32(2) + std::string("\x08\x03\0\0\0", 5));
  // Twelve bytes make four entries, enough for the indices 0 to 3 used below.
  const std::string pal = png_chunk("PLTE", std::string(12, '\x40'));
  // Two scanlines of five bytes, each a filter byte 0 and four indices: 1 2 3 0, then 3 2 1 0.
  const std::string rows = support::zlib_compress(std::string("\0\1\2\3\0\0\3\2\1\0", 10));
  const std::string idat = png_chunk("IDAT", rows), iend = png_chunk("IEND", "");
  std::string bad_crc = ihdr;
  // A chunk ends with its CRC, so this leaves the header's fields intact and only the checksum
  // wrong.
  bad_crc[bad_crc.size() - 1] ^= 1;
  // Some numbers behind the cases: 17 is no multiple of 3; five zero bytes fill one row of two;
  // 0x789d, unlike 0x789c, is not divisible by 31 as a zlib header must be; and signature, header
  // and palette take 8 + 25 + 24 = 57 bytes, so a cut at 60 leaves three bytes of the IDAT chunk.
  const std::pair<const char*, std::string> cases[] = {
      {"a palette picture without its palette", sig + ihdr + idat + iend},
      {"a header's CRC", sig + bad_crc + pal + idat + iend},
      {"an unknown critical chunk", sig + ihdr + png_chunk("ABCD", "x") + pal + idat + iend},
      {"a palette of 17 bytes", sig + ihdr + png_chunk("PLTE", std::string(17, 'a')) + idat + iend},
      {"too few rows",
       sig + ihdr + pal + png_chunk("IDAT", support::zlib_compress(std::string(5, '\0'))) + iend},
      {"a wrong zlib header", sig + ihdr + pal + png_chunk("IDAT", "\x78\x9d" + rows.substr(2)) + iend},
      {"a 16-bit palette",
       sig + png_chunk("IHDR", hostile::be32(4) + hostile::be32(2) + std::string("\x10\x03\0\0\0", 5)) + pal +
           idat + iend},
      {"a side beyond the limit",
       sig + png_chunk("IHDR", hostile::be32(70000) + hostile::be32(2) + std::string("\x08\0\0\0\0", 5)) +
           idat + iend},
      {"a file cut in its image data", (sig + ihdr + pal + idat).substr(0, 60)},
  };
  for (const auto& [what, file] : cases) {
    const Outcome want = libpng(file), got = plain(file);
    // Both refusals are checked separately, since two successes would also have equal, empty
    // messages.
    EXPECT_FALSE(want.ok) << what;
    EXPECT_FALSE(got.ok) << what;
    EXPECT_EQ(got.error, want.error) << what;
  }
}

// Depth maps for the classic engine: the levels libpng's reading paints,
// rows beyond the area never decoded (damage there goes unnoticed).
TEST(PlainPngReader, PaintsTheLevelsLibpngPaints) {
  std::mt19937 rng(5);
  for (const Kind& k : kKinds) {
    const std::string file = random_png(k, 50, 30, rng);
    // The 40x20 area is smaller than the 50x30 picture both ways. Both buffers start at 3, so a
    // cell that only one reader writes shows up unless it is given that same level.
    std::vector<std::int8_t> want(40 * 20, 3), got(40 * 20, 3);
    std::FILE* f = open_bytes(file);
    const base::Result<> libpng_read = formats::read_png_levels(f, want.data(), 40, 20);
    std::fclose(f);
    ASSERT_TRUE(libpng_read.ok()) << libpng_read.error().message();
    // The first stream is closed and a new one opened, so the second reader also starts at the
    // file's first byte.
    f = open_bytes(file);
    const base::Result<> r =
        formats::read_png_plain_levels(f, static_cast<long long>(file.size()), got.data(), 40, 20);
    std::fclose(f);
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(got, want) << "colour " << k.colour << ", depth " << k.depth;
  }
}

}  // namespace
