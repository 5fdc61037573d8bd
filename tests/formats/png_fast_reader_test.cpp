// The fast PNG path (streaming inflate, own unfiltering) reads every file
// exactly as libpng does, and refuses damaged ones without a crash and
// without allocating for sizes the file cannot hold.
#include "formats/png_fast_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "formats/png_reader.h"
#include "support/hostile_files.h"
#include "support/peers.h"
#include "support/png_builder.h"
#include "support/run.h"

namespace {

class Collect : public formats::PictureSink {
 public:
  base::Result<> begin(const formats::PictureShape& s) override {
    shape = s;
    began = true;
    rows.assign(static_cast<std::size_t>(s.height), {});
    return {};
  }
  void row(int y, const std::uint16_t* v) override {
    rows[static_cast<std::size_t>(y)].assign(v, v + static_cast<std::size_t>(shape.width) * shape.channels);
  }
  formats::PictureShape shape;
  bool began = false;
  std::vector<std::vector<std::uint16_t>> rows;
};

std::FILE* open_bytes(const std::string& bytes) {
  return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

bool libpng_read(const std::string& bytes, Collect& c, std::string& error) {
  std::FILE* f = open_bytes(bytes);
  const auto read = formats::read_png_picture(f, c);
  std::fclose(f);
  if (!read) error = read.error().message();
  return read.ok();
}

enum class Fast { kDone, kFailed, kNotHandled };

// The fast reader's outcome, its message in `error`.
Fast fast_read(const std::string& bytes, Collect& c, std::string& error, int threads = 1) {
  std::FILE* f = open_bytes(bytes);
  const auto read = formats::read_png_fast(f, static_cast<long long>(bytes.size()), c, threads);
  std::fclose(f);
  if (!read) error = read.error().message();
  return !read ? Fast::kFailed : *read == formats::FastPng::kDone ? Fast::kDone : Fast::kNotHandled;
}

TEST(PngReading, FastPathReadsWhatLibpngReads) {
  if (!formats::png_fast_available()) GTEST_SKIP() << "built without ISA-L";
  if (!support::have_pillow()) GTEST_SKIP() << "Pillow is missing";
  support::TempDir dir;
  // A picture with edges, ramps and noise, so that every filter type is
  // chosen somewhere, in each layout; ImageMagick for fixed filters.
  dir.write("make.py",
            "from PIL import Image\nimport random\nrandom.seed(5)\n"
            "w, h = 3001, 67\n"
            "px = [((x * 977) ^ (y * 131)) % 65536 if x > 150 else (x * 400 + y * 7) % 65536 "
            "for y in range(h) for x in range(w)]\n"
            "g16 = Image.new('I;16', (w, h)); g16.putdata(px); g16.save('g16.png')\n"
            "g8 = Image.new('L', (w, h)); g8.putdata([v >> 8 for v in px]); g8.save('g8.png')\n"
            "rgb = Image.merge('RGB', (g8, g8.rotate(180), g8.transpose(Image.FLIP_LEFT_RIGHT)))\n"
            "rgb.save('rgb8.png')\n"
            "rgba = rgb.copy(); rgba.putalpha(g8); rgba.save('rgba8.png')\n"
            "la = Image.merge('LA', (g8, g8.rotate(180))); la.save('la8.png')\n");
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && /usr/bin/python3 make.py").c_str()), 0);
  std::vector<std::string> names = {"g16.png", "g8.png", "rgb8.png", "rgba8.png", "la8.png"};
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& name : names) files.emplace_back(name, dir.read(name));
  // Every filter type on every layout, row by row in turn, written here
  // rather than by a tool that picks the filters itself.
  for (int ct : {0, 2, 4, 6})
    for (int bd : {8, 16}) {
      const support::PngLayout l{1500, 23, bd, ct};
      const auto rows = support::png_rows(l, [](std::uint32_t y, std::size_t x) {
        return x % 97 > 40 ? (x * 31 + y * 17) ^ (x * y) : x / 7 + y;
      });
      const std::string z = support::zlib_compress(support::png_scanlines(
          l, rows, [](std::uint32_t y) { return static_cast<support::PngFilter>(y % 5); }));
      files.emplace_back("f_" + std::to_string(ct) + "_" + std::to_string(bd),
                         support::png_file(l, z, z.size()));
    }
  for (const auto& [name, bytes] : files) {
    Collect slow;
    std::string e1;
    ASSERT_TRUE(libpng_read(bytes, slow, e1)) << name << ": " << e1;
    // One thread, and a wavefront of several (more than the rows of a chunk's wait).
    for (int threads : {1, 3, 16}) {
      Collect fast;
      std::string e2;
      ASSERT_EQ(fast_read(bytes, fast, e2, threads), Fast::kDone) << name << ": " << e2;
      EXPECT_EQ(fast.shape.channels, slow.shape.channels) << name;
      EXPECT_EQ(fast.shape.max_value, slow.shape.max_value) << name;
      EXPECT_TRUE(fast.rows == slow.rows) << name << " on " << threads << " threads";
    }
  }
}

TEST(PngReading, DamagedFilesAreRefused) {
  if (!formats::png_fast_available()) GTEST_SKIP() << "built without ISA-L";
  if (!support::have_pillow()) GTEST_SKIP() << "Pillow is missing";
  support::TempDir dir;
  dir.write("make.py",
            "from PIL import Image\n"
            "im = Image.new('I;16', (64, 40)); im.putdata([(x * y * 97) % 65536 for y in range(40) for x in "
            "range(64)])\n"
            "im.save('small.png')\n");
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && /usr/bin/python3 make.py").c_str()), 0);
  const std::string good = dir.read("small.png");
  ASSERT_GT(good.size(), 100u);
  // Cut at every length: never a success, never a crash, always a reason.
  for (std::size_t n = 0; n + 1 < good.size(); ++n) {
    Collect c;
    std::string error;
    const Fast r = fast_read(good.substr(0, n), c, error);
    EXPECT_NE(r, Fast::kDone) << n;
    if (r == Fast::kFailed) {
      EXPECT_FALSE(error.empty()) << n;
    }
  }
  // One flipped byte in the image data: its checksum no longer matches.
  std::string flipped = good;
  flipped[good.size() - 20] = static_cast<char>(flipped[good.size() - 20] ^ 0x40);
  Collect c1;
  std::string e1;
  EXPECT_EQ(fast_read(flipped, c1, e1), Fast::kFailed);
  // A header claiming 65536 x 65536 pixels, one more a side than any
  // picture is read with, in a file of a few hundred bytes: refused before
  // the receiver is asked to take the picture, as libpng refuses it.
  std::string huge = good;
  const std::string side = std::string("\x00\x01\x00\x00", 4);  // 65536
  huge.replace(16, 4, side);
  huge.replace(20, 4, side);
  // Mend the header's checksum so only the size is wrong.
  huge.replace(29, 4,
               hostile::be32(static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17))));
  Collect c2;
  std::string e2;
  EXPECT_EQ(fast_read(huge, c2, e2), Fast::kFailed);
  EXPECT_FALSE(c2.began);
  EXPECT_EQ(e2, "picture too large: more than 65535 pixels wide or high");
}

// The zlib wrapper around the image data, checked by this reader itself:
// its header, and the Adler-32 at its end, wherever the chunks cut it.
TEST(PngReading, TheZlibWrapperIsChecked) {
  if (!formats::png_fast_available()) GTEST_SKIP() << "built without ISA-L";
  // 16-bit grey rows of Paeth-filtered bytes, cut into IDAT chunks of
  // every size, then with the Adler-32, the header's check bits or its
  // preset-dictionary flag flipped.
  const support::PngLayout l{300, 40, 16, 0};
  std::string raw;
  for (int y = 0; y < 40; ++y) {
    raw += static_cast<char>(support::PngFilter::kPaeth);
    for (int x = 0; x < 600; ++x) raw += static_cast<char>((x * 7 + y * 13 + (x * y) % 5) & 255);
  }
  const std::string z = support::zlib_compress(raw);
  const auto flipped = [&](std::size_t at, int bits) {
    std::string d = z;
    d[at] = static_cast<char>(d[at] ^ bits);
    return d;
  };
  Collect slow;
  std::string e0;
  ASSERT_TRUE(libpng_read(support::png_file(l, z, z.size()), slow, e0)) << e0;
  for (int threads : {1, 3}) {
    for (std::size_t piece : {z.size(), std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
      Collect fast;
      std::string error;
      ASSERT_EQ(fast_read(support::png_file(l, z, piece), fast, error, threads), Fast::kDone)
          << "pieces of " << piece << ": " << error;
      EXPECT_TRUE(fast.rows == slow.rows) << "pieces of " << piece;
    }
    const std::pair<const char*, std::string> damaged[] = {
        {"adler", support::png_file(l, flipped(z.size() - 1, 1), 7)},
        {"fcheck", support::png_file(l, flipped(1, 1), z.size())},
        {"dict", support::png_file(l, flipped(1, 0x20), z.size())}};
    for (const auto& [name, file] : damaged) {
      Collect c;
      std::string error;
      EXPECT_EQ(fast_read(file, c, error, threads), Fast::kFailed) << name;
      EXPECT_EQ(error, "damaged PNG file: its image data cannot be decompressed") << name;
    }
  }
}

// A bad filter type early and undecodable data soon after: on any number
// of threads the first is reported, as reading in order finds it first.
TEST(PngReading, TheFirstDamageIsReportedOnAnyThreads) {
  if (!formats::png_fast_available()) GTEST_SKIP() << "built without ISA-L";
  // Noise rows of filter type Sub, row 5 of the unknown type 7, and the
  // deflate data undecodable from row 66 on.
  const support::PngLayout l{600, 300, 16, 0};
  std::mt19937 noise(3);
  std::string raw;
  for (int y = 0; y < 300; ++y) {
    raw += static_cast<char>(y == 5 ? 7 : 1);
    for (int i = 0; i < 1200; ++i) raw += static_cast<char>(noise() & 255);
  }
  const std::string bytes =
      support::png_file(l, support::zlib_compress_damaged_at(raw, 1201 * 66, 1), 1 << 20);
  for (int threads : {1, 2, 3})
    for (int attempt = 0; attempt < 10; ++attempt) {
      Collect c;
      std::string error;
      EXPECT_EQ(fast_read(bytes, c, error, threads), Fast::kFailed);
      EXPECT_EQ(error, "damaged PNG file: unknown filter type 7") << threads << " threads";
    }
}

}  // namespace
