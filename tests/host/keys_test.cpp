// Key names and the key buffer: what the program reads with getch.
#include "host/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "screen/graphics.h"
#include "support/case_name.h"

namespace {

// Three ways into a DOS key code are tested, by name, by a press on the host and by typed text,
// and then the buffer that getch and kbhit read from. The converters fill a host::KeyCode with a
// code and an extended flag, and return false when there is no key to give. The buffer is shared
// by the whole process, so its fixture clears it on both sides of a test. An extended key takes
// one place in it but is read as two codes, 0 and then the scan code.
struct NameCase {
  const char* name;
  int code;
  bool extended;
};

class KeyNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(KeyNames, GiveTheDosCodes) {
  host::KeyCode k;
  // The name has to be known before k is looked at, hence the assertion that stops the test here.
  ASSERT_TRUE(host::key_by_name(GetParam().name, k)) << GetParam().name;
  EXPECT_EQ(k.code, GetParam().code) << GetParam().name;
  EXPECT_EQ(k.extended, GetParam().extended) << GetParam().name;
}

// A single character stands for itself and keeps its case, while "ESC" and "esc" both give 27.
// Ctrl with a letter gives the letter's place in the alphabet, A = 1 to Z = 26, as a plain code.
// Ctrl with an arrow stays extended but gets another scan code: UP is 72, CTRL+UP 141.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyNames,
    ::testing::Values(NameCase{"a", 'a', false}, NameCase{"Y", 'Y', false}, NameCase{"#", '#', false},
                      NameCase{"ESC", 27, false}, NameCase{"esc", 27, false}, NameCase{"RETURN", 13, false},
                      NameCase{"BACKSPACE", 8, false}, NameCase{"TAB", 9, false},
                      NameCase{"SPACE", 32, false}, NameCase{"UP", 72, true}, NameCase{"DOWN", 80, true},
                      NameCase{"LEFT", 75, true}, NameCase{"RIGHT", 77, true}, NameCase{"CTRL+UP", 141, true},
                      NameCase{"CTRL+DOWN", 145, true}, NameCase{"HOME", 71, true}, NameCase{"END", 79, true},
                      NameCase{"PGUP", 73, true}, NameCase{"PGDN", 81, true}, NameCase{"INSERT", 82, true},
                      NameCase{"DELETE", 83, true}, NameCase{"F1", 59, true}, NameCase{"F10", 68, true},
                      NameCase{"CTRL+A", 1, false}, NameCase{"CTRL+Z", 26, false}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
      // gtest accepts only unique names of letters, digits and underscores, which "#" and
      // "CTRL+UP" are not, so the name goes through a helper together with its index.
      return support::case_name(info.index, info.param.name);
    });

TEST(KeyNames, UnknownOnesAreRefused) {
  // The function keys end at F10 and take no leading zero, and Ctrl does not combine with a digit.
  // Control characters do not stand for themselves as "a" or "#" do.
  for (const char* bad : {"", "F0", "F11", "F01", "CTRL+1", "NOPE", "\x7f", "\t"}) {
    host::KeyCode k;
    EXPECT_FALSE(host::key_by_name(bad, k)) << "'" << bad << "'";
  }
}

TEST(KeyNames, CtrlGivesTheCtrlScanCodes) {
  EXPECT_EQ(host::ctrl_scan_code(host::kScanUp), 141);
  EXPECT_EQ(host::ctrl_scan_code(host::kScanDown), 145);
  EXPECT_EQ(host::ctrl_scan_code(host::kScanLeft), 115);
  // 59 is F1 in the table above. A scan code without a Ctrl form gives 0.
  EXPECT_EQ(host::ctrl_scan_code(59), 0);
}

struct PressCase {
  const char* name;
  host::HostKey key;
  char letter;
  bool ctrl;
  // When this is false the press gives no key, and code and extended are not compared.
  bool gives;
  int code;
  bool extended;
};

class KeyPresses : public ::testing::TestWithParam<PressCase> {};

TEST_P(KeyPresses, GiveWhatTheDosKeyboardGave) {
  const PressCase& c = GetParam();
  host::KeyCode k;
  ASSERT_EQ(host::key_from_press(c.key, c.letter, c.ctrl, k), c.gives);
  if (c.gives) {
    EXPECT_EQ(k.code, c.code);
    EXPECT_EQ(k.extended, c.extended);
  }
}

using HK = host::HostKey;
INSTANTIATE_TEST_SUITE_P(
    Table, KeyPresses,
    ::testing::Values(PressCase{"Escape", HK::Escape, 0, false, true, 27, false},
                      PressCase{"Return", HK::Return, 0, false, true, 13, false},
                      PressCase{"Backspace", HK::Backspace, 0, false, true, 8, false},
                      PressCase{"Tab", HK::Tab, 0, false, true, 9, false},
                      PressCase{"LetterA", HK::Letter, 'a', false, false, 0, false},  // comes as text
                      PressCase{"CtrlLetterA", HK::Letter, 'a', true, true, 1, false},
                      PressCase{"CtrlLetterZ", HK::Letter, 'z', true, true, 26, false},
                      PressCase{"Up", HK::Up, 0, false, true, 72, true},
                      PressCase{"CtrlUp", HK::Up, 0, true, true, 141, true},
                      PressCase{"CtrlDown", HK::Down, 0, true, true, 145, true},
                      PressCase{"Left", HK::Left, 0, false, true, 75, true},
                      PressCase{"Right", HK::Right, 0, false, true, 77, true},
                      PressCase{"Home", HK::Home, 0, false, true, 71, true},
                      PressCase{"End", HK::End, 0, false, true, 79, true},
                      PressCase{"PgUp", HK::PgUp, 0, false, true, 73, true},
                      PressCase{"PgDn", HK::PgDn, 0, false, true, 81, true},
                      PressCase{"Insert", HK::Insert, 0, false, true, 82, true},
                      PressCase{"Delete", HK::Delete, 0, false, true, 83, true},
                      PressCase{"F1", HK::F1, 0, false, true, 59, true},
                      PressCase{"F10", HK::F10, 0, false, true, 68, true},
                      PressCase{"Other", HK::Other, 0, false, false, 0, false}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// Text and presses share the work so that a letter arrives once: a plain 'a' is refused by
// key_from_press and taken here, while Ctrl+A is taken there as 1 and refused here.
TEST(KeyText, OnlyPrintableAsciiWithoutCtrlOrAlt) {
  host::KeyCode k;
  EXPECT_TRUE(host::key_from_text('y', false, false, k));
  EXPECT_EQ(k.code, 'y');
  EXPECT_TRUE(host::key_from_text(' ', false, false, k));
  EXPECT_TRUE(host::key_from_text('~', false, false, k));
  EXPECT_FALSE(host::key_from_text('y', true, false, k));
  EXPECT_FALSE(host::key_from_text('y', false, true, k));
  EXPECT_FALSE(host::key_from_text(0xC3, false, false, k));  // UTF-8 of a non-ASCII letter
  // 127 comes right after '~' (126), the last printable character.
  EXPECT_FALSE(host::key_from_text(127, false, false, k));
}

class KeyBuffer : public ::testing::Test {
 protected:
  void SetUp() override { host::clear_keys(); }
  void TearDown() override { host::clear_keys(); }
  // Reads until the buffer is empty, so the result counts codes, not keys: one extended key adds
  // two entries.
  std::vector<int> drain() {
    std::vector<int> codes;
    while (host::key_waiting()) codes.push_back(host::pop_key());
    return codes;
  }
};

TEST_F(KeyBuffer, ExtendedKeysReadAsZeroThenScanCode) {
  host::push_key('y');
  host::push_extended_key(141);
  host::push_key(27);
  EXPECT_EQ(drain(), (std::vector<int>{'y', 0, 141, 27}));
}

TEST_F(KeyBuffer, KeepsSixtyFourKeysAndDropsTheRest) {
  for (int i = 0; i < 70; ++i) {
    if (i % 2)
      host::push_extended_key(i);
    else
      host::push_key(i);
  }
  std::vector<int> codes = drain();
  // 64 keys, of which 32 extended: 96 codes; keys 64..69 were lost.
  ASSERT_EQ(codes.size(), 96u);
  // Key 0 is even and went in as a plain code 0. Key 1 is extended, so the next two entries are
  // its leading 0 and its scan code 1.
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(codes[2], 1);
  // Key 63 is the last that fitted. It is extended, and its scan code ends the list.
  EXPECT_EQ(codes.back(), 63);
}

TEST_F(KeyBuffer, RoomComesBackAsKeysAreRead) {
  for (int i = 0; i < 64; ++i) host::push_key('a');
  host::push_key('b');  // lost
  EXPECT_EQ(host::pop_key(), 'a');
  host::push_key('c');  // fits again
  std::vector<int> codes = drain();
  // One 'a' was read and 63 are left; with 'c' that makes 64 again. The 'b' pushed while the
  // buffer was full does not turn up later.
  ASSERT_EQ(codes.size(), 64u);
  EXPECT_EQ(codes.back(), 'c');
}

TEST_F(KeyBuffer, KbhitAndGetchUseIt) {
  EXPECT_EQ(kbhit(), 0);
  host::push_extended_key(72);
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(getch(), 0);
  EXPECT_NE(kbhit(), 0);  // the scan code is still waiting
  EXPECT_EQ(getch(), 72);
  EXPECT_EQ(kbhit(), 0);
}

TEST(KeyBufferDeath, GetchWithNothingThatCanArriveEndsWithStatus3) {
  host::clear_keys();
  // With an empty buffer and no source of input, getch ends the process instead of blocking for
  // good. EXPECT_EXIT runs the call in a child process, so the test program itself goes on.
  EXPECT_EXIT(getch(), ::testing::ExitedWithCode(3), "no input can arrive");
}

}  // namespace
