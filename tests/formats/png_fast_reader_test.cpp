// The fast PNG path (streaming inflate, own unfiltering) reads every file
// exactly as libpng does, and refuses damaged ones without a crash and
// without allocating for sizes the file cannot hold.
#include "formats/png_fast_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/png_reader.h"
#include "support/peers.h"
#include "support/run.h"

namespace {

class Collect : public formats::PictureSink {
 public:
  bool begin(const formats::PictureShape& s, std::string&) override {
    shape = s;
    began = true;
    rows.assign(static_cast<std::size_t>(s.height), {});
    return true;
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
  const bool ok = formats::read_png_picture(f, c, error);
  std::fclose(f);
  return ok;
}

formats::FastPng fast_read(const std::string& bytes, Collect& c, std::string& error, int threads = 1) {
  std::FILE* f = open_bytes(bytes);
  const formats::FastPng r =
      formats::read_png_fast(f, static_cast<long long>(bytes.size()), c, error, threads);
  std::fclose(f);
  return r;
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
  // Every filter type on every layout, row by row in turn, written here
  // rather than by a tool that picks the filters itself.
  dir.write(
      "filters.py",
      "import struct, zlib\n"
      "def chunk(t, d):\n"
      "    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
      "def paeth(a, b, c):\n"
      "    p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)\n"
      "    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)\n"
      "w, h = 1500, 23\n"
      "for ct, ch in ((0, 1), (2, 3), (4, 2), (6, 4)):\n"
      "    for bd in (8, 16):\n"
      "        bpp = ch * bd // 8; n = w * bpp; prior = bytes(n); out = b''\n"
      "        for y in range(h):\n"
      "            row = bytes(((x * 31 + y * 17) ^ (x * y)) & 255 if x % 97 > 40 else (x // 7 + y) & 255\n"
      "                        for x in range(n))\n"
      "            f = y % 5; fr = bytearray(n)\n"
      "            for i in range(n):\n"
      "                a = row[i - bpp] if i >= bpp else 0; b = prior[i]; c = prior[i - bpp] if i >= bpp "
      "else 0\n"
      "                fr[i] = (row[i] - (0, a, b, (a + b) // 2, paeth(a, b, c))[f]) & 255\n"
      "            out += bytes([f]) + bytes(fr); prior = row\n"
      "        png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, bd, ct, 0, 0, "
      "0))\n"
      "        png += chunk(b'IDAT', zlib.compress(out)) + chunk(b'IEND', b'')\n"
      "        open('f_%d_%d.png' % (ct, bd), 'wb').write(png)\n");
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && /usr/bin/python3 filters.py").c_str()), 0);
  for (int ct : {0, 2, 4, 6})
    for (int bd : {8, 16}) names.push_back("f_" + std::to_string(ct) + "_" + std::to_string(bd) + ".png");
  for (const auto& name : names) {
    const std::string bytes = dir.read(name);
    Collect slow;
    std::string e1;
    ASSERT_TRUE(libpng_read(bytes, slow, e1)) << name << ": " << e1;
    // One thread, and a wavefront of several (more than the rows of a chunk's wait).
    for (int threads : {1, 3, 16}) {
      Collect fast;
      std::string e2;
      ASSERT_EQ(fast_read(bytes, fast, e2, threads), formats::FastPng::kDone) << name << ": " << e2;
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
    const formats::FastPng r = fast_read(good.substr(0, n), c, error);
    EXPECT_NE(r, formats::FastPng::kDone) << n;
    if (r == formats::FastPng::kFailed) {
      EXPECT_FALSE(error.empty()) << n;
    }
  }
  // One flipped byte in the image data: its checksum no longer matches.
  std::string flipped = good;
  flipped[good.size() - 20] = static_cast<char>(flipped[good.size() - 20] ^ 0x40);
  Collect c1;
  std::string e1;
  EXPECT_EQ(fast_read(flipped, c1, e1), formats::FastPng::kFailed);
  // A header claiming 65536 x 65536 pixels, one more a side than any
  // picture is read with, in a file of a few hundred bytes: refused before
  // the receiver is asked to take the picture, as libpng refuses it.
  std::string huge = good;
  const std::string side = std::string("\x00\x01\x00\x00", 4);  // 65536
  huge.replace(16, 4, side);
  huge.replace(20, 4, side);
  // Mend the header's checksum so only the size is wrong.
  dir.write("huge.png", huge);
  ASSERT_EQ(
      std::system(("cd '" + dir.path().string() +
                   "' && /usr/bin/python3 -c \"import zlib,struct;d=bytearray(open('huge.png','rb').read());"
                   "d[29:33]=struct.pack('>I',zlib.crc32(bytes(d[12:29])));open('huge.png','wb').write(d)\"")
                      .c_str()),
      0);
  Collect c2;
  std::string e2;
  EXPECT_EQ(fast_read(dir.read("huge.png"), c2, e2), formats::FastPng::kFailed);
  EXPECT_FALSE(c2.began);
  EXPECT_EQ(e2, "picture too large: more than 65535 pixels wide or high");
}

// The zlib wrapper around the image data, checked by this reader itself:
// its header, and the Adler-32 at its end, wherever the chunks cut it.
TEST(PngReading, TheZlibWrapperIsChecked) {
  if (!formats::png_fast_available()) GTEST_SKIP() << "built without ISA-L";
  support::TempDir dir;
  dir.write(
      "make.py",
      "import struct, zlib\n"
      "def chunk(t, d):\n"
      "    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
      "w, h = 300, 40\n"
      "raw = b''.join(b'\\x04' + bytes((x * 7 + y * 13 + (x * y) % 5) & 255 for x in range(2 * w))\n"
      "               for y in range(h))\n"
      "def png(z, piece):\n"
      "    out = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 16, 0, 0, 0, 0))\n"
      "    for i in range(0, len(z), piece): out += chunk(b'IDAT', z[i:i + piece])\n"
      "    return out + chunk(b'IEND', b'')\n"
      "z = zlib.compress(raw)\n"
      "for piece in (len(z), 1, 3, 7):\n"
      "    open('good_%d.png' % min(piece, 99), 'wb').write(png(z, piece))\n"
      "open('adler.png', 'wb').write(png(z[:-1] + bytes([z[-1] ^ 1]), 7))\n"
      "open('fcheck.png', 'wb').write(png(z[:1] + bytes([z[1] ^ 1]) + z[2:], len(z)))\n"
      "open('dict.png', 'wb').write(png(z[:1] + bytes([z[1] ^ 0x20]) + z[2:], len(z)))\n");
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && /usr/bin/python3 make.py").c_str()), 0);
  Collect slow;
  std::string e0;
  ASSERT_TRUE(libpng_read(dir.read("good_99.png"), slow, e0)) << e0;
  for (int threads : {1, 3}) {
    for (const char* name : {"good_99.png", "good_1.png", "good_3.png", "good_7.png"}) {
      Collect fast;
      std::string error;
      ASSERT_EQ(fast_read(dir.read(name), fast, error, threads), formats::FastPng::kDone)
          << name << ": " << error;
      EXPECT_TRUE(fast.rows == slow.rows) << name;
    }
    for (const char* name : {"adler.png", "fcheck.png", "dict.png"}) {
      Collect c;
      std::string error;
      EXPECT_EQ(fast_read(dir.read(name), c, error, threads), formats::FastPng::kFailed) << name;
      EXPECT_EQ(error, "damaged PNG file: its image data cannot be decompressed") << name;
    }
  }
}

// A bad filter type early and undecodable data soon after: on any number
// of threads the first is reported, as reading in order finds it first.
TEST(PngReading, TheFirstDamageIsReportedOnAnyThreads) {
  if (!formats::png_fast_available()) GTEST_SKIP() << "built without ISA-L";
  support::TempDir dir;
  dir.write(
      "make.py",
      "import struct, zlib, random\n"
      "def chunk(t, d):\n"
      "    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
      "random.seed(3)\n"
      "w, h = 600, 300\n"
      "raw = b''.join(bytes([7 if y == 5 else 1]) + bytes(random.getrandbits(8) for _ in range(2 * w))\n"
      "              for y in range(h))\n"
      "c = zlib.compressobj(1)\n"
      "z = bytearray(c.compress(raw[:1201 * 66]) + c.flush(zlib.Z_FULL_FLUSH))\n"
      "cut = len(z)\n"
      "z += c.compress(raw[1201 * 66:]) + c.flush()\n"
      "z[cut] = 0x07  # a block of the reserved type 3\n"
      "ihdr = struct.pack('>IIBBBBB', w, h, 16, 0, 0, 0, 0)\n"
      "open('two.png', 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', "
      "bytes(z))\n"
      "                            + chunk(b'IEND', b''))\n");
  ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && /usr/bin/python3 make.py").c_str()), 0);
  const std::string bytes = dir.read("two.png");
  for (int threads : {1, 2, 3})
    for (int attempt = 0; attempt < 10; ++attempt) {
      Collect c;
      std::string error;
      EXPECT_EQ(fast_read(bytes, c, error, threads), formats::FastPng::kFailed);
      EXPECT_EQ(error, "damaged PNG file: unknown filter type 7") << threads << " threads";
    }
}

}  // namespace
