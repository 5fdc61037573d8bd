// F1 on the main screen: the help page over the whole screen, closed by
// any key or click, with the screen exactly as before afterwards and the
// closing key or click used for nothing else.
#include <gtest/gtest.h>

#include <string>

#include "support/png.h"
#include "support/run.h"
#include "support/screen_assert.h"

namespace {

// Past the title, a box in level 15 and a change of the foreground level,
// so the screen has a picture, a tool mark and swatches of its own.
const std::string kPicture =
    "key RETURN\nwait 20\nkey RIGHT\nkey RIGHT\nmove 200 100\npress left\nmove 300 100\nrelease left\n"
    "move 300 200\npress left\nrelease left\nwait 20\nkey UP\nwait 20\nmove 620 400\nshot before.png\n";

struct Closer {
  const char* name;
  const char* steps;
};

class Help : public ::testing::TestWithParam<Closer> {};

TEST_P(Help, ClosesWithTheScreenExactlyAsItWas) {
  support::TempDir dir;
  std::string script = kPicture + "key F1\nshot help.png\n" + GetParam().steps + "\nwait 20\nmove 620 400\n" +
                       "shot after.png\nkey ESC\nkey Y\n";
  support::RunResult r = support::run_script(dir, script);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  support::PngImage before = support::read_png(dir / "before.png"),
                    help = support::read_png(dir / "help.png"), after = support::read_png(dir / "after.png");
  ASSERT_TRUE(before.ok() && help.ok() && after.ok());
  EXPECT_SCREEN_EQ(after, before);
  // The page covers the whole screen: the picture, the icons, the status line.
  EXPECT_GT(support::count_differences(support::screen_of(help), support::screen_of(before)), 250000);
  EXPECT_EQ(help.count(3, 3, 636, 476, 2) + help.count(3, 3, 636, 476, 15) + help.count(3, 3, 636, 476, 8),
            634 * 474);
  EXPECT_GT(help.count(0, 0, 639, 479, 15), 10000);  // lines of text
}

INSTANTIATE_TEST_SUITE_P(
    Closers, Help,
    ::testing::Values(Closer{"Letter", "key x"}, Closer{"F1Again", "key F1"},
                      // Up would otherwise change the foreground level, ESC ask to quit.
                      Closer{"Up", "key UP"}, Closer{"Escape", "key ESC"},
                      // A click on the picture paints nothing with the box tool.
                      Closer{"Click", "move 400 300\npress left\nwait 50\nrelease left"}),
    [](const ::testing::TestParamInfo<Closer>& info) { return std::string(info.param.name); });

}  // namespace
