// tessaro-rds against the interactive program: the same depth map, loaded
// without a box, turned into the first stereogram after start-up with the
// same choices, must give byte for byte the same file.
#include <gtest/gtest.h>

#include <string>

#include "rds_fixtures.h"
#include "support/run.h"

namespace {

struct Choice {
  const char* name;
  const char* kind;  // --kind value
  int downs;         // Down presses in the type dialog (Black/White is first)
  bool invert;
};

// A left click on an icon, held while the icon bar reads the pointer.
std::string click_icon(int x, int y) {
  return "move " + std::to_string(x) + " " + std::to_string(y) +
         "\npress left\nwait 200\nrelease left\nwait 20\n";
}

std::string repeat(const std::string& step, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += step;
  return s;
}

std::string export_script(const Choice& c) {
  std::string s = "key x\n";  // the title panel
  s += click_icon(15, 207);   // LOAD IMAGE
  s += repeat("key BACKSPACE\n", 80) + "type DEPTH\nkey RETURN\n";
  s += "key RETURN\n";                                  // LOAD IN BOX: NO
  s += click_icon(47, 207);                             // OKAY
  s += "key N\n";                                       // no depth-map save
  s += repeat("key DOWN\n", c.downs) + "key RETURN\n";  // the kind
  s += std::string(c.invert ? "key Y\n" : "key N\n") + "key RETURN\n";
  s += "key x\n";  // done looking
  s += "key Y\n" + repeat("key BACKSPACE\n", 5) + "type OUT\nkey RETURN\n";
  s += "key x\n";  // the success message
  s += "wait 100\nkey ESC\nwait 5\nkey Y\n";
  return s;
}

class RdsMatchesProgram : public ::testing::TestWithParam<Choice> {};

TEST_P(RdsMatchesProgram, SameFileAsTheExport) {
  const Choice& c = GetParam();
  support::TempDir dir;
  dir.write("DEPTH.TGA", rdstest::grey_tga(false));  // bottom-up, as most programs write

  support::RunResult program = support::run_script(dir, export_script(c));
  ASSERT_EQ(program.exit_status, 0) << support::describe(program);
  ASSERT_TRUE(dir.exists("OUT.TGA")) << "the program exported nothing";

  std::vector<std::string> args = {std::string("--kind=") + c.kind, "DEPTH.TGA", "rds.tga"};
  if (c.invert) args.insert(args.begin(), "--invert");
  support::RunResult rds = support::run_rds(dir, args);
  ASSERT_EQ(rds.exit_status, 0) << support::describe(rds);

  const std::string exported = dir.read("OUT.TGA"), made = dir.read("rds.tga");
  ASSERT_EQ(exported.size(), made.size());
  EXPECT_TRUE(exported == made) << "the files differ";
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, RdsMatchesProgram,
    ::testing::Values(Choice{"BlackWhite", "bw", 0, false}, Choice{"BlackWhiteInverted", "bw", 0, true},
                      Choice{"FourColor", "4", 1, false}, Choice{"FourColorInverted", "4", 1, true},
                      Choice{"SixteenColor", "16", 2, false}, Choice{"SixteenColorInverted", "16", 2, true},
                      Choice{"SuperColor", "super", 3, false},
                      Choice{"SuperColorInverted", "super", 3, true}),
    [](const ::testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

}  // namespace
