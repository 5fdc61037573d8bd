// The Targa layouts other programs write (run-length encoded, colour-mapped,
// 16- and 32-bit pixels) give tessaro-rds the same depth as the plain grey
// file of the same picture; damaged ones are refused with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "rds_fixtures.h"
#include "support/peers.h"
#include "support/run.h"

namespace {

using rdstest::grey_tga;
using rdstest::pixels_of;
using rdstest::targa_rle;
using rdstest::tga_header;

std::string byte(int v) {
  return std::string(1, static_cast<char>(v));
}
std::string grey8(int g) {
  return byte(g);
}
std::string bgr24(int g) {
  return byte(g) + byte(g) + byte(g);
}
// Alpha that varies, to show it is ignored.
std::string bgra32(int g) {
  return bgr24(g) + byte(g ^ 0x5A);
}
std::string grey_alpha16(int g) {
  return byte(g) + byte(255 - g);
}
// 5 bits a channel, the top bit (alpha or unused) set.
std::string rgb16(int g) {
  const int v = 0x8000 | ((g >> 3) << 10) | ((g >> 3) << 5) | (g >> 3);
  return byte(v & 255) + byte(v >> 8);
}

std::string grey_map24() {
  std::string m;
  for (int g = 0; g < 256; ++g) m += bgr24(g);
  return m;
}

struct Layout {
  const char* name;
  std::string file;
};

std::vector<Layout> layouts() {
  using rdstest::kHeight;
  using rdstest::kWidth;
  const auto head = [](int type, int depth, bool top, int flags = 0) {
    std::string h = tga_header(type, depth, kWidth, kHeight, top);
    h[17] = static_cast<char>(h[17] | flags);
    return h;
  };
  return {
      {"RleGreyTopDown", head(11, 8, true) + targa_rle(pixels_of(grey8), 1)},
      {"RleGreyBottomUp", head(11, 8, false) + targa_rle(pixels_of(grey8, false), 1)},
      {"RleColour24", head(10, 24, true) + targa_rle(pixels_of(bgr24), 3)},
      {"RleColour32", head(10, 32, false) + targa_rle(pixels_of(bgra32, false), 4)},
      {"Colour32", head(2, 32, true) + pixels_of(bgra32)},
      {"Colour16", head(2, 16, true) + pixels_of(rgb16)},
      {"RleColour16", head(10, 16, true) + targa_rle(pixels_of(rgb16), 2)},
      {"GreyWithAlpha", head(3, 16, true) + pixels_of(grey_alpha16)},
      {"RleRightToLeft", head(10, 24, true, 0x10) + targa_rle(pixels_of(bgr24, true, true), 3)},
      {"Mapped",
       support::tga_mapped_header(1, 256, 24, kWidth, kHeight, 0x20) + grey_map24() + pixels_of(grey8)},
      {"RleMapped", support::tga_mapped_header(9, 256, 24, kWidth, kHeight, 0) + grey_map24() +
                        targa_rle(pixels_of(grey8, false), 1)},
  };
}

void PrintTo(const Layout& l, std::ostream* os) {
  *os << l.name;
}

class TargaLayouts : public ::testing::TestWithParam<Layout> {};

TEST_P(TargaLayouts, SameStereogramAsThePlainGreyFile) {
  support::TempDir dir;
  dir.write("plain.tga", grey_tga());
  dir.write("other.tga", GetParam().file);
  for (const char* kind : {"--kind=bw", "--kind=super"}) {
    ASSERT_EQ(support::run_rds(dir, {kind, "plain.tga", "ref.tga"}).exit_status, 0);
    const auto r = support::run_rds(dir, {kind, "other.tga", "out.tga"});
    ASSERT_EQ(r.exit_status, 0) << support::describe(r);
    EXPECT_TRUE(dir.read("out.tga") == dir.read("ref.tga")) << kind;
  }
}

INSTANTIATE_TEST_SUITE_P(Written, TargaLayouts, ::testing::ValuesIn(layouts()),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                           return std::string(info.param.name);
                         });

// The same through the tools people use: ImageMagick and Netpbm.
TEST(TargaTools, FilesOfImageMagickAndNetpbm) {
  support::TempDir dir;
  dir.write("plain.tga", grey_tga());
  dir.write("d.pgm", rdstest::grey_pgm());
  ASSERT_EQ(support::run_rds(dir, {"plain.tga", "ref.tga"}).exit_status, 0);
  std::vector<std::string> commands;
  if (std::system("command -v convert >/dev/null 2>&1") == 0) {
    // ImageMagick 6 stores these rows top first but marks them bottom
    // first (Pillow reads its files upside down too): flipped beforehand,
    // the file holds the picture the right way up.
    commands.push_back("convert d.pgm -flip -compress RLE TGA:out.tga");
    commands.push_back("convert d.pgm -flip -type TrueColor -compress RLE TGA:out.tga");
    commands.push_back("convert d.pgm -flip -type TrueColorAlpha -compress RLE TGA:out.tga");
  }
  // Netpbm compresses by default.
  if (std::system("command -v pamtotga >/dev/null 2>&1") == 0) {
    commands.push_back("pamtotga d.pgm >out.tga");
    commands.push_back("pgmtoppm white d.pgm | pamtotga -rgb >out.tga");
  }
  if (std::system("command -v ppmtotga >/dev/null 2>&1") == 0)
    commands.push_back("pgmtoppm white d.pgm | ppmtotga -rgb >out.tga");
  if (support::have_pillow())
    commands.push_back(
        "/usr/bin/python3 -c \"from PIL import Image; Image.open('d.pgm').save('out.tga', "
        "compression='tga_rle')\"");
  if (commands.empty()) GTEST_SKIP() << "neither ImageMagick nor Netpbm is installed";
  for (const auto& c : commands) {
    ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && " + c + " 2>/dev/null").c_str()), 0) << c;
    const std::string made = dir.read("out.tga");
    ASSERT_GE(made.size(), 18u);
    const int type = static_cast<unsigned char>(made[2]);
    EXPECT_GE(type, 9) << c << ": not run-length encoded";
    const auto r = support::run_rds(dir, {"out.tga", "s.tga"});
    ASSERT_EQ(r.exit_status, 0) << c << "\n" << support::describe(r);
    EXPECT_TRUE(dir.read("s.tga") == dir.read("ref.tga")) << c;
  }
}

TEST(TargaDamaged, RefusedWithAMessage) {
  using rdstest::kHeight;
  using rdstest::kWidth;
  support::TempDir dir;
  const std::string rle = tga_header(10, 24, kWidth, kHeight, true) + targa_rle(pixels_of(bgr24), 3);
  std::string bad_index =
      support::tga_mapped_header(1, 16, 24, 4, 4, 0x20) + std::string(16 * 3, '\0') + std::string(16, '\x20');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cut.tga", rle.substr(0, rle.size() * 3 / 5)},
      {"cutrun.tga", rle.substr(0, rle.size() - 2)},  // inside the last packet
      // 65535 x 65535 pixels declared in a few bytes: refused before anything is made for them.
      {"huge.tga", tga_header(10, 24, 65535, 65535, true) + std::string(200, '\xFF')},
      {"index.tga", bad_index},
      {"map.tga", support::tga_mapped_header(1, 1000, 24, 2, 2, 0) + std::string(300, '\0')},
      {"depth.tga", tga_header(10, 8, 4, 4, true) + std::string(64, '\0')},
      {"mapdepth.tga", support::tga_mapped_header(1, 16, 12, 4, 4, 0) + std::string(100, '\0')},
  };
  for (const auto& [name, bytes] : cases) {
    dir.write(name, bytes);
    const auto r = support::run_rds(dir, {name, "out.tga"});
    EXPECT_EQ(r.exit_status, 2) << name << "\n" << support::describe(r);
    EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    EXPECT_FALSE(dir.exists("out.tga")) << name;
  }
}

// Netpbm pictures, as pamstereogram's users have them: the classic
// stereogram as from the Targa file, and the free one as from the PNG file
// of the same picture (8-bit samples scaled to 16 bits are the same depth).
TEST(NetpbmInput, SameStereogramsAsTargaAndPng) {
  if (std::system("command -v pamdepth >/dev/null 2>&1 && command -v pnmtopng >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "Netpbm is not installed";
  support::TempDir dir;
  dir.write("plain.tga", grey_tga());
  dir.write("d.pgm", rdstest::grey_pgm());
  const std::string cd = "cd '" + dir.path().string() + "' && ";
  ASSERT_EQ(std::system((cd + "pamdepth 65535 d.pgm >d16.pgm 2>/dev/null && pgmtoppm white d.pgm >d.ppm && "
                              "pamtopam <d.ppm >d.pam && pnmtopng d.pgm >d.png 2>/dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(support::run_rds(dir, {"plain.tga", "ref.tga"}).exit_status, 0);
  ASSERT_EQ(support::run_rds(dir, {"--linking=left", "--seed=3", "d.png", "free_ref.tga"}).exit_status, 0);
  for (const char* name : {"d.pgm", "d16.pgm", "d.ppm", "d.pam"}) {
    auto r = support::run_rds(dir, {name, "out.tga"});
    ASSERT_EQ(r.exit_status, 0) << name << "\n" << support::describe(r);
    EXPECT_TRUE(dir.read("out.tga") == dir.read("ref.tga")) << name;
    r = support::run_rds(dir, {"--linking=left", "--seed=3", name, "free.tga"});
    ASSERT_EQ(r.exit_status, 0) << name << "\n" << support::describe(r);
    EXPECT_TRUE(dir.read("free.tga") == dir.read("free_ref.tga")) << name;
  }
  // Damaged headers and short data are refused.
  dir.write("cut.pgm", rdstest::grey_pgm().substr(0, 5000));
  dir.write("huge.pgm", "P5\n99999 99999\n255\n" + std::string(100, '\0'));
  dir.write("maxval.pgm", "P5\n4 4\n70000\n" + std::string(32, '\0'));
  dir.write("pam.pam", "P7\nWIDTH 4\nHEIGHT 4\nDEPTH 9\nMAXVAL 255\nENDHDR\n" + std::string(200, '\0'));
  // One pixel wider than any picture Tessaro reads, however few its pixels.
  dir.write("wide.pgm", "P5\n65536 1\n255\n" + std::string(65536, '\0'));
  EXPECT_NE(support::run_rds(dir, {"wide.pgm", "bad.tga"})
                .err.find("picture too large: more than 65535 pixels wide or high"),
            std::string::npos);
  for (const char* name : {"cut.pgm", "huge.pgm", "maxval.pgm", "pam.pam", "wide.pgm"}) {
    const auto r = support::run_rds(dir, {"--linking=left", name, "bad.tga"});
    EXPECT_EQ(r.exit_status, 2) << name << "\n" << support::describe(r);
    EXPECT_EQ(support::run_rds(dir, {name, "bad.tga"}).exit_status, 2) << name;
    EXPECT_FALSE(dir.exists("bad.tga"));
  }
}

}  // namespace
