// Whole screens of the real program against the golden pictures in
// tests/golden/: the start screen, each dialog, a stereogram of each kind.
// scripts/update_goldens.sh writes them anew after a deliberate change.
#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"
#include "support/png.h"
#include "support/run.h"
#include "support/screen_assert.h"

namespace {

// Past the title panel.
const std::string kStart = "key RETURN\nwait 5\n";

// A click held long enough for every loop that reads the pointer.
std::string click(const char* button, int x, int y) {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\npress " + button +
         "\nwait 200\nrelease " + button + "\n";
}

// The file dialogs start with the directory the program was started in:
// emptied and given a name of its own, so the picture is the same
// wherever the test runs.
std::string fixed_name() {
  std::string s;
  for (int i = 0; i < 160; ++i) s += "key BACKSPACE\n";
  return s + "type DEPTH\nwait 5\n";
}

const std::string kOkay = kStart + click("left", 47, 207);  // the depth-map save question
const std::string kType = kOkay + "key N\nwait 5\n";        // the type dialog

struct Golden {
  const char* name;
  std::string script;  // up to the screen wanted
};

class GoldenScreen : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenScreen, IsAsItWas) {
  const Golden& g = GetParam();
  support::TempDir dir;
  const support::RunResult r = support::run_script(dir, g.script + "shot screen.png\n");
  ASSERT_EQ(r.exit_status, 3) << support::describe(r);  // the script ends while the program waits
  EXPECT_SCREEN_MATCHES_GOLDEN(support::read_png(dir / "screen.png"), g.name);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, GoldenScreen,
    ::testing::Values(Golden{"title", ""}, Golden{"start", kStart},
                      Golden{"quit_question", kStart + "key ESC\nwait 5\n"},
                      Golden{"depth_save_question", kOkay}, Golden{"type_dialog", kType},
                      Golden{"invert_question", kType + "key RETURN\nwait 5\n"},
                      Golden{"stereogram_black_white", kType + "key RETURN\nkey RETURN\n"},
                      Golden{"stereogram_4_color", kType + "key DOWN\nkey RETURN\nkey RETURN\n"},
                      Golden{"stereogram_16_color", kType + "key DOWN\nkey DOWN\nkey RETURN\nkey RETURN\n"},
                      Golden{"stereogram_super_color", kType + "key UP\nkey RETURN\nkey RETURN\n"},
                      Golden{"export_question", kType + "key RETURN\nkey RETURN\nkey x\nwait 5\n"},
                      Golden{"export_dialog",
                             kType + "key RETURN\nkey RETURN\nkey x\nwait 5\nkey Y\nwait 5\n" + fixed_name()},
                      Golden{"depth_save_dialog", kOkay + "key Y\nwait 5\n" + fixed_name()},
                      Golden{"load_dialog", kStart + click("left", 15, 207) + fixed_name()},
                      Golden{"fill_options", kStart + click("right", 15, 111)},
                      Golden{"cylinder_options", kStart + click("right", 47, 111)},
                      Golden{"freehand_options", kStart + click("right", 15, 143)},
                      Golden{"text_options", kStart + click("right", 47, 143)}),
    [](const ::testing::TestParamInfo<Golden>& info) { return support::name_part(info.param.name); });

}  // namespace
