// The dialog for the kind of stereogram and the invert flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/okay.h"
#include "dialogs/stereo_fixture.h"
#include "screen/graphics.h"

namespace stereotest {
namespace {

using tessaro::GetRDStype;
using tessaro::invert;
using tessaro::RDSType;

// Scan codes that follow a 0 in the key stream. They equal the character codes of H, P, K and M,
// which is why those capitals move the highlight as well.
constexpr int kUp = 72, kDown = 80, kLeft = 75, kRight = 77;

// Which kind name is drawn in colour 10 (0: none, -1: several).
int highlighted() {
  // Name k fills the eight rows from 218 + 10 * k, so the first covers 228..235, and is looked for
  // across 15 character cells of 8 pixels. A second lit name turns found into -1, and it stays
  // there.
  int found = 0;
  for (int k = 1; k <= 4; ++k) {
    int lit = 0;
    for (int y = 218 + 10 * k; y < 226 + 10 * k; ++y) {
      for (int x = 260; x < 260 + 15 * 8; ++x) lit += screen::pixels()[y * 640 + x] == 10;
    }
    if (lit > 0) found = found == 0 ? k : -1;
  }
  return found;
}

// Colour of the invert value's text, and whether it reads "YES" (its first
// character cell is not empty; " NO" starts with a blank).
bool shows_yes() {
  // Counts the pixels in the first 8 by 8 cell that differ from colour 2, the ground behind the
  // text; a blank leaves the count at 0.
  int lit = 0;
  for (int y = 287; y < 295; ++y) {
    for (int x = 362; x < 370; ++x) lit += screen::pixels()[y * 640 + x] != 2;
  }
  return lit > 0;
}

// The result is the chosen kind, 1 to 4, or 0 after ESC. The globals are listed separately because
// ESC does not treat them alike.
struct DialogCase {
  const char* name;
  int rdstype, invert;  // before
  std::vector<std::vector<int>> steps;
  int result, rdstype_after, invert_after;
};

class TypeDialog : public Screen, public ::testing::WithParamInterface<DialogCase> {};

// The globals are set before the call, since the dialog opens on them and writes its choices back
// to them.
TEST_P(TypeDialog, ResultAndChoices) {
  const DialogCase& c = GetParam();
  RDSType = static_cast<std::int16_t>(c.rdstype);
  invert = static_cast<std::int16_t>(c.invert);
  for (const auto& s : c.steps) keys(s);
  std::vector<std::uint8_t> before = snapshot();
  EXPECT_EQ(GetRDStype(), c.result);
  EXPECT_EQ(RDSType, c.rdstype_after);
  EXPECT_EQ(invert, c.invert_after);
  EXPECT_TRUE(backend.used_up());
  // The window is gone; only the status line may differ.
  EXPECT_SCREEN_EQ_IN(snapshot(), before, support::ScreenPart({0, 0, 639, 469}));
}

// In LeftAndRight the kind goes 2, 3, 4 and back to 3. EscInInvertKeepsTheFlag shows that the kind
// is stored only when the dialog is completed, so RDSType stays 2 although the highlight was on 3,
// while Y changes invert at once and ESC does not take it back.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypeDialog,
    ::testing::Values(
        DialogCase{"FirstUse", 1, 0, {{13}, {13}}, 1, 1, 0},
        DialogCase{"UpWrapsToSuperColor", 1, 0, {{0, kUp}, {13}, {13}}, 4, 4, 0},
        DialogCase{"DownWrapsToBlackWhite", 4, 0, {{0, kDown}, {13}, {13}}, 1, 1, 0},
        DialogCase{"LeftAndRight", 2, 0, {{0, kRight}, {0, kRight}, {0, kLeft}, {13}, {13}}, 3, 3, 0},
        DialogCase{"CapitalsMoveToo", 1, 0, {{'P'}, {'P'}, {'M'}, {'K'}, {'H'}, {13}, {13}}, 2, 2, 0},
        DialogCase{"OtherKeysIgnored", 2, 0, {{'p'}, {'x'}, {0, 59}, {13}, {'q'}, {13}}, 2, 2, 0},
        DialogCase{"SixteenColorInverted", 1, 0, {{0, kDown}, {0, kDown}, {13}, {'Y'}, {13}}, 3, 3, 1},
        DialogCase{"LowerCaseAnswers", 3, 1, {{13}, {'n'}, {'y'}, {'n'}, {13}}, 3, 3, 0},
        DialogCase{"EscInInvertKeepsTheFlag", 2, 0, {{0, kDown}, {13}, {'Y'}, {27}}, 0, 2, 1},
        DialogCase{"EscInKindPhase", 3, 1, {{0, kDown}, {27}}, 0, 3, 1}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST_F(Screen, DialogOpensWithTheLastChoices) {
  keys({0, kDown});
  keys({0, kDown});
  keys({13});
  keys({'Y'});
  keys({13});
  // Each starting value is one the checks below reject, so a probe that never runs fails the test.
  int first_highlight = -2, second_highlight = -2, after_move = -2;
  bool first_yes = true, second_yes = false, invert_phase_lit = true;
  // The first call opens on Black/White and " NO".
  backend.steps.insert(backend.steps.begin(), [&] {
    first_highlight = highlighted();
    first_yes = shows_yes();
  });
  // After the insertion at the front, position 2 lies just behind the first Down key: probe, Down,
  // this probe, Down, RETURN, Y, RETURN. It therefore sees the highlight after one move, on kind
  // 2.
  backend.steps.insert(backend.steps.begin() + 2, [&] { after_move = highlighted(); });
  ASSERT_EQ(GetRDStype(), 3);
  // Queued only after the first call has used up its steps, so this probe looks at the second
  // dialog as it opens, before any key.
  then([&] {
    second_highlight = highlighted();
    second_yes = shows_yes();
  });
  keys({13});
  then([&] { invert_phase_lit = highlighted() != 0; });
  keys({13});
  ASSERT_EQ(GetRDStype(), 3);
  EXPECT_EQ(first_highlight, 1);
  EXPECT_FALSE(first_yes);
  EXPECT_EQ(after_move, 2);
  EXPECT_EQ(second_highlight, 3);
  EXPECT_TRUE(second_yes);
  EXPECT_FALSE(invert_phase_lit) << "the highlight goes in the invert phase";
}

}  // namespace
}  // namespace stereotest
