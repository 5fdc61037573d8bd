// Browser key events give the program the codes the window gives for the
// same keys.
#include "host/web_keymap.h"

#include <gtest/gtest.h>

namespace {

// One browser event and what the translation must make of it. The fields code and extended are
// compared only when gives is true, so rows for refused keys fill them with 0 and false.
struct DomCase {
  const char* name;
  // Filled by position: the key's text, its physical key name, then the flags for Ctrl, Alt, Meta
  // and Shift. Rows leave off the trailing flags they do not need.
  host::DomKey key;
  bool gives;
  int code;
  bool extended;
};

class DomKeys : public ::testing::TestWithParam<DomCase> {};

TEST_P(DomKeys, GiveTheWindowsCodes) {
  const DomCase& c = GetParam();
  host::KeyCode k;
  // A wrong answer ends the test here, so k is not read after a refusal that should have been a
  // code.
  ASSERT_EQ(host::key_from_dom(c.key, k), c.gives);
  if (!c.gives) return;
  EXPECT_EQ(k.code, c.code);
  EXPECT_EQ(k.extended, c.extended);
}

// Typed text gives its own character, so "#" on Digit3 is '#' and not 3. A letter with Ctrl gives
// its place in the alphabet, 26 for z. Extended rows hold key codes that share numbers with
// characters: up is 72, which is also 'H', and only the flag tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Table, DomKeys,
    ::testing::Values(DomCase{"letter", {"a", "KeyA"}, true, 'a', false},
                      DomCase{"capital", {"Y", "KeyY"}, true, 'Y', false},
                      DomCase{"sign", {"#", "Digit3"}, true, '#', false},
                      DomCase{"space", {" ", "Space"}, true, ' ', false},
                      DomCase{"escape", {"Escape", "Escape"}, true, 27, false},
                      DomCase{"enter", {"Enter", "Enter"}, true, 13, false},
                      DomCase{"keypad_enter", {"Enter", "NumpadEnter"}, true, 13, false},
                      DomCase{"backspace", {"Backspace", "Backspace"}, true, 8, false},
                      DomCase{"tab", {"Tab", "Tab"}, true, 9, false},
                      DomCase{"up", {"ArrowUp", "ArrowUp"}, true, 72, true},
                      DomCase{"ctrl_up", {"ArrowUp", "ArrowUp", true}, true, 141, true},
                      DomCase{"ctrl_pgdn", {"PageDown", "PageDown", true}, true, 118, true},
                      DomCase{"delete", {"Delete", "Delete"}, true, 83, true},
                      DomCase{"f1", {"F1", "F1"}, true, 59, true},
                      DomCase{"f10", {"F10", "F10"}, true, 68, true},
                      DomCase{"ctrl_z", {"z", "KeyZ", true}, true, 26, false},
                      // Ctrl goes by the physical key when the layout types something else.
                      DomCase{"ctrl_layout", {"\xd1\x8f", "KeyZ", true}, true, 26, false},
                      DomCase{"ctrl_digit", {"1", "Digit1", true}, false, 0, false},
                      DomCase{"left_alt_letter", {"a", "KeyA", false, true}, false, 0, false},
                      DomCase{"meta_letter", {"c", "KeyC", false, false, true}, false, 0, false},
                      DomCase{"f11", {"F11", "F11"}, false, 0, false},
                      DomCase{"shift", {"Shift", "ShiftLeft"}, false, 0, false},
                      DomCase{"non_ascii", {"\xc3\xa9", "KeyE"}, false, 0, false}),
    [](const ::testing::TestParamInfo<DomCase>& info) { return std::string(info.param.name); });

// The same k goes through three calls. The first leaves shift true, so the second also proves that
// the call clears it.
TEST(DomKeys, AKeyPressSaysWhetherShiftWasHeldTypedTextDoesNot) {
  host::KeyCode k;
  ASSERT_TRUE(host::key_from_dom({"Z", "KeyZ", true, false, false, true}, k));
  EXPECT_EQ(k.code, 26);
  EXPECT_TRUE(k.shift);
  ASSERT_TRUE(host::key_from_dom({"z", "KeyZ", true}, k));
  EXPECT_FALSE(k.shift);
  // Without Ctrl the capital already carries the Shift, so the flag stays false even though the
  // event has it set.
  ASSERT_TRUE(host::key_from_dom({"Z", "KeyZ", false, false, false, true}, k));
  EXPECT_EQ(k.code, 'Z');
  EXPECT_FALSE(k.shift);
}

// Alt is passed beside the event and not inside it. Both halves are needed: Enter without it and
// another key with it are refused.
TEST(DomKeys, AltEnterSwitchesFullScreen) {
  EXPECT_TRUE(host::is_fullscreen_key({"Enter", "Enter"}, true));
  EXPECT_FALSE(host::is_fullscreen_key({"Enter", "Enter"}, false));
  EXPECT_FALSE(host::is_fullscreen_key({"a", "KeyA"}, true));
}

}  // namespace
