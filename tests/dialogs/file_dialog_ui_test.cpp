/*
 * Checks that instr gives the zero-based place of a character's first occurrence, or -1 when there
 * is none, also for the zero byte that ends the text.
 */
#include "dialogs/file_dialog_ui.h"

#include <gtest/gtest.h>

#include "formats/tga_bytes.h"

using namespace tessaro;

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
  // Places run from 0 to 44, so '0' is the last sign.
  EXPECT_EQ(std::string(kFnameChars).size(), 45u);
}
