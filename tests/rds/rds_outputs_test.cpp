// Where tessaro-rds writes and what it says about it: output names that
// promise a format it does not write, output directories that are missing
// or are files, places where no file can be made, and the classic
// stereogram's use of only the top left of a large depth map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "rds_fixtures.h"
#include "support/png_builder.h"
#include "support/run.h"

namespace {

namespace fs = std::filesystem;

bool is_png(const std::string& f) {
  return f.size() > 8 && f.substr(1, 3) == "PNG";
}
bool is_targa(const std::string& f) {
  return f.size() > 18 && !is_png(f) && (f[2] == 2 || f[2] == 3);
}

struct Name {
  const char* label;
  std::vector<std::string> args;  // the output is always out.*
  int status;
  const char* written;  // the file written, null when refused
  bool png;             // what it holds
};

class RdsOutputName : public testing::TestWithParam<Name> {};

TEST_P(RdsOutputName, GetsTheFormatItNamesOrIsRefused) {
  support::TempDir dir;
  dir.write("d.tga", rdstest::grey_tga());
  const Name& c = GetParam();
  const auto r = support::run_rds(dir, c.args);
  ASSERT_EQ(r.exit_status, c.status) << support::describe(r);
  if (c.written == nullptr) {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("--format"), std::string::npos) << r.err;
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename(), "d.tga") << "written: " << e.path();
    return;
  }
  const std::string out = dir.read(c.written);
  EXPECT_TRUE(c.png ? is_png(out) : is_targa(out)) << c.written;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RdsOutputName,
    testing::Values(Name{"Jpeg", {"d.tga", "out.jpg"}, 1, nullptr, false},
                    Name{"Bitmap", {"d.tga", "out.bmp"}, 1, nullptr, false},
                    Name{"BitmapFreeSize", {"--size=300x200", "d.tga", "out.BMP"}, 1, nullptr, false},
                    Name{"RevealJpeg", {"--reveal", "d.tga", "out.jpg"}, 1, nullptr, false},
                    Name{"CapitalPng", {"d.tga", "out.PNG"}, 0, "out.PNG", true},
                    Name{"TargaLongName", {"d.tga", "out.targa"}, 0, "out.targa", false},
                    Name{"NoExtension", {"d.tga", "out"}, 0, "out", false},
                    Name{"FormatGiven", {"--format=png", "d.tga", "out.jpg"}, 0, "out.jpg", true},
                    Name{"FormatGivenFreeSize",
                         {"--format=tga", "--size=300x200", "d.tga", "out.img"},
                         0,
                         "out.img",
                         false}),
    [](const testing::TestParamInfo<Name>& info) { return std::string(info.param.label); });

TEST(RdsOutputs, AMissingOutputDirectoryIsMadeAFileIsNot) {
  support::TempDir dir;
  dir.write("a.tga", rdstest::grey_tga());
  dir.write("b.tga", rdstest::grey_tga(false));
  dir.write("file.png", "not a directory");
  auto r = support::run_rds(dir, {"a.tga", "b.tga", "-o", "new/deeper/"});
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  EXPECT_TRUE(dir.read("new/deeper/a.tga") == dir.read("new/deeper/b.tga"));
  for (const char* target : {"file.png", "file.png/sub"}) {
    r = support::run_rds(dir, {"a.tga", "b.tga", "-o", target});
    EXPECT_EQ(r.exit_status, 3) << support::describe(r);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "once, not per input: " << r.err;
    EXPECT_NE(r.err.find("file.png is not a directory (-o names"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("file.png"), "not a directory");
  }
}

TEST(RdsOutputs, ADirectoryThatMakesNoFilesIsNotCalledMissing) {
  if (!fs::is_directory("/proc/self")) GTEST_SKIP() << "no /proc";
  support::TempDir dir;
  dir.write("d.tga", rdstest::grey_tga());
  auto r = support::run_rds(dir, {"d.tga", "/proc/x.tga"});
  EXPECT_EQ(r.exit_status, 3) << support::describe(r);
  EXPECT_EQ(r.err.find("does not exist"), std::string::npos) << r.err;
  r = support::run_rds(dir, {"d.tga", "missing/x.tga"});
  EXPECT_EQ(r.exit_status, 3) << support::describe(r);
  EXPECT_NE(r.err.find("its directory does not exist"), std::string::npos) << r.err;
}

// A depth map larger than the drawing area: the classic stereogram is the
// one of its top-left 572 x 465 pixels, as before, and a line says so.
TEST(RdsOutputs, TheClassicStereogramSaysWhenItUsesOnlyTheTopLeft) {
  support::TempDir dir;
  const auto grey = [](int x, int y) { return static_cast<char>((x * 7 + y * 3) % 200); };
  const auto map = [&](int w, int h) {
    std::string f = rdstest::tga_header(3, 8, w, h, true);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) f += grey(x, y);
    return f;
  };
  dir.write("big.tga", map(600, 470));
  dir.write("area.tga", map(572, 465));
  const auto big = support::run_rds(dir, {"big.tga", "-"});
  const auto area = support::run_rds(dir, {"area.tga", "-"});
  ASSERT_EQ(big.exit_status, 0) << support::describe(big);
  ASSERT_EQ(area.exit_status, 0) << support::describe(area);
  EXPECT_TRUE(big.out == area.out);
  EXPECT_EQ(area.err, "");
  EXPECT_EQ(std::count(big.err.begin(), big.err.end(), '\n'), 1) << big.err;
  for (const char* says : {"big.tga is 600x470", "top-left 572x465", "--size=600x470"})
    EXPECT_NE(big.err.find(says), std::string::npos) << says << " in " << big.err;
}

// A disk that fills part way through (a file size limit stands for it):
// status 3, every existing output kept, no temporary file left, and no
// wait for rows that will not come. The depth maps are PNG files streamed
// through a ring of rows, and the Targa files outgrow the writer's buffer
// of 1 MB, so the failure comes while the threads still render and read;
// the many-file runs leave the flush to disk to other threads.
struct FullDisk {
  const char* name;
  const char* args;  // run in a directory holding d.png and e.png, with old/ made
};

// A 1200x1000 16-bit ramp: more rows than the reader's ring holds.
std::string tall_png() {
  support::PngLayout l{1200, 1000, 16, 0};
  const auto rows = support::png_rows(l, [](std::uint32_t y, std::size_t i) { return i % 2 ? 0u : y / 4; });
  return support::png_file(l, support::zlib_compress(support::png_scanlines(
                                  l, rows, [](int) { return support::PngFilter::kUp; })));
}

class RdsFullDisk : public testing::TestWithParam<FullDisk> {};

TEST_P(RdsFullDisk, FailsWithNothingReplaced) {
  support::TempDir dir;
  dir.write("d.png", tall_png());
  dir.write("e.png", tall_png());
  fs::create_directory(dir / "old");
  for (const char* f : {"old/out.tga", "old/d.tga", "old/e.tga", "old/d.png", "old/e.png"})
    dir.write(f, "precious old picture");
  const auto r = support::run_rds_in_shell(dir, "ulimit -f 100", GetParam().args, 30);
  EXPECT_EQ(r.exit_status, 3) << support::describe(r);
  for (const auto& e : fs::directory_iterator(dir / "old"))
    EXPECT_EQ(dir.read("old/" + e.path().filename().string()), "precious old picture") << e.path();
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"d.png", "d.png", "d.tga", "e.png", "e.png", "e.tga", "old",
                                            "out.tga"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RdsFullDisk,
    testing::Values(FullDisk{"Targa", "--pattern=colour --jobs=16 d.png old/out.tga"},
                    FullDisk{"TargaOnOneThread", "--pattern=colour --jobs=1 d.png old/out.tga"},
                    FullDisk{"ManyTarga", "--pattern=colour --jobs=32 --format=tga -o old d.png e.png"},
                    FullDisk{"ManyPng", "--size=600x500 --pattern=colour --jobs=4 -o old d.png e.png"}),
    [](const testing::TestParamInfo<FullDisk>& info) { return std::string(info.param.name); });

}  // namespace
