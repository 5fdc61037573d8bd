// LOAD IMAGE takes NAME.PNG when there is no NAME.TGA: the screen is the
// one the same picture as a grey Targa file gives, loaded 1:1 or in a box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "host/png_writer.h"
#include "support/band_picture.h"
#include "support/png.h"
#include "support/run.h"
#include "support/screen_assert.h"

namespace {

// The banded picture as a palette PNG and as a grey Targa file.
void write_png(const support::TempDir& dir, const std::string& name) {
  dir.write(name, support::bands_png());
}
void write_tga(const support::TempDir& dir, const std::string& name) {
  dir.write(name, support::bands_targa());
}

// LOAD IMAGE clicked and the start-up name (the directory and NONAME)
// replaced by `name`.
std::string open_load(const std::string& name) {
  std::string s = "move 15 207\npress left\nwait 200\nrelease left\n";
  for (int i = 0; i < 80; ++i) s += "key BACKSPACE\n";
  return s + "type " + name + "\nkey RETURN\n";
}

// Past the title, LOAD IMAGE, the name, the LOAD IN BOX answer; in a box
// the box is dragged from (100, 100) to (400, 350).
std::string load_script(const std::string& name, bool in_box) {
  std::string s = "key ESC\n" + open_load(name);
  s += in_box ? "key Y\nkey RETURN\nmove 100 100\npress left\nmove 250 200\nmove 400 350\nrelease left\n"
              : "key N\nkey RETURN\n";
  s += "move 620 400\nshot load.png\nkey ESC\nkey Y\n";
  return s;
}

support::PngImage run(const support::TempDir& dir, const std::string& script) {
  support::RunResult r = support::run_script(dir, script);
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
  return support::read_png(dir / "load.png");
}

class PngFallback : public ::testing::TestWithParam<bool> {};

TEST_P(PngFallback, GivesTheScreenOfTheSameTargaPicture) {
  const bool in_box = GetParam();
  support::TempDir tga_dir, png_dir;
  write_tga(tga_dir, "DEPTH.TGA");
  write_png(png_dir, "depth.png");  // the name is matched without regard to case
  support::PngImage want = run(tga_dir, load_script("DEPTH", in_box));
  support::PngImage got = run(png_dir, load_script("DEPTH", in_box));
  ASSERT_TRUE(want.ok() && got.ok()) << want.error << got.error;
  EXPECT_SCREEN_EQ(got, want);
  // And the picture did arrive: all 16 levels where it lies.
  std::set<int> seen;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 250; ++x) seen.insert(got.at((in_box ? 100 : 66) + x, (in_box ? 100 : 2) + y));
  EXPECT_EQ(seen.size(), 16u);
}

INSTANTIATE_TEST_SUITE_P(Modes, PngFallback, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "InABox" : "OneToOne");
                         });

// An interlaced file, as ImageMagick writes one, loads as the plain one.
TEST(PngFallback, AnInterlacedFileGivesTheSameScreen) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is missing";
  support::TempDir plain, interlaced;
  write_png(plain, "DEPTH.PNG");
  write_png(interlaced, "flat.png");
  ASSERT_EQ(std::system(("cd '" + interlaced.path().string() +
                         "' && convert flat.png -interlace PNG png:DEPTH.PNG && rm flat.png")
                            .c_str()),
            0);
  EXPECT_SCREEN_EQ(run(interlaced, load_script("DEPTH", false)), run(plain, load_script("DEPTH", false)));
}

TEST(PngFallback, ATargaFileOfTheNameComesFirst) {
  support::TempDir both, tga_only;
  write_tga(both, "DEPTH.TGA");
  write_tga(tga_only, "DEPTH.TGA");
  // A PNG of other levels beside it is not read.
  std::vector<std::uint8_t> idx(20 * 20, 3);
  host::FrameColors pal{};
  pal[3] = {255, 255, 255};
  const base::Result<> written =
      host::write_palette_png((both / "DEPTH.PNG").string(), idx.data(), 20, 20, pal);
  ASSERT_TRUE(written.ok()) << written.error().message();
  EXPECT_SCREEN_EQ(run(both, load_script("DEPTH", false)), run(tga_only, load_script("DEPTH", false)));
}

// A file named .PNG that is no PNG, or is cut short, is refused before
// anything is painted, with the message of a file that cannot be read.
TEST(PngFallback, AnUnreadablePngChangesNothing) {
  support::TempDir dir;
  const std::string before = "key ESC\nmove 620 400\nshot before.png\n";
  write_png(dir, "GOOD.PNG");
  std::string good = dir.read("GOOD.PNG");
  for (const std::string& bytes :
       {std::string("not a png at all, just text"), good.substr(0, good.size() / 2)}) {
    dir.write("BAD.PNG", bytes);
    std::string script = before + open_load("BAD") +
                         "key N\nkey RETURN\nshot message.png\nkey x\nmove 620 400\nshot load.png\n"
                         "key ESC\nkey Y\n";
    support::PngImage after = run(dir, script);
    support::PngImage was = support::read_png(dir / "before.png");
    ASSERT_TRUE(after.ok() && was.ok());
    EXPECT_SCREEN_EQ(after, was);
    // The message panel is up before the key: "CAN'T OPEN FILE" drawn in colour 10.
    support::PngImage msg = support::read_png(dir / "message.png");
    EXPECT_GT(msg.count(182, 250, 456, 275, 10), 20);
  }
}

}  // namespace
