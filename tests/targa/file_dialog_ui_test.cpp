/*
 * Runs tables of cases through instr, which gives a character's place or -1, and Chk, which gives
 * 0 when a stream's bytes equal the pattern's digits.
 */
#include "targa/file_dialog_ui.h"

#include <gtest/gtest.h>

#include "tga_bytes.h"

using namespace tessaro;

// Unlike strchr, which finds the terminator when asked for 0, instr has to give -1 there.
TEST(Instr, FindsTheFirstPlaceAndNeverTheTerminator) {
  struct Case {
    const char* text;
    char c;
    int place;
  } cases[] = {{"ABCA", 'A', 0},       {"ABCA", 'C', 2},       {"ABC", 'a', -1},
               {"ABC", 0, -1},         {"", 'A', -1},          {kFnameChars, '\\', 34},
               {kFnameChars, '0', 44}, {kFnameChars, '.', -1}, {kFnameChars, ' ', -1},
               {kFnameChars, ':', -1}};
  for (const Case& c : cases) EXPECT_EQ(instr(c.text, c.c), c.place) << c.text << " " << int(c.c);
  // Together with '0' at place 44 this pins that character as the last one.
  EXPECT_EQ(std::string(kFnameChars).size(), 45u);
}

TEST(Chk, ComparesDigitsWithBytesAndReadsThemAll) {
  struct Case {
    std::string bytes;
    const char* pattern;
    int result;
    long consumed;
  } cases[] = {
      {std::string("\0\0\3", 3), "00", 0, 2},
      {std::string("\1\0\3", 3), "00", 1, 2},
      {std::string("\0\1\0\0", 4), "0000", 1, 4},  // reads on after a difference
      {std::string("\2\5", 2), "25", 0, 2},
      {std::string("\0", 1), "00", 1, 1},  // the end never matches
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    std::FILE* f = tgatest::stream_of(c.bytes);
    EXPECT_EQ(Chk(f, c.pattern), c.result) << c.pattern;
    // The position shows how much Chk read: one byte per digit, unless the stream ends first.
    EXPECT_EQ(std::ftell(f), c.consumed) << c.pattern;
    std::fclose(f);
  }
}
