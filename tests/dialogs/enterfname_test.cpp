/*
 * Feeds scripted keys to the file name editor and the one-line message, then checks the name, the
 * returned code and the pixels drawn. Keys and screen checks are queued before each call, because
 * the call itself consumes them. The global fname is both the start value and the result, so a
 * test sets it first and reads it afterwards.
 */
#include "dialog_fixture.h"
#include "dialogs/file_dialog_ui.h"

using namespace tessaro;
using namespace tgatest;

namespace {

// These values are also the ASCII codes of K, M, H, P, G, O and S, which is why the edit keys end
// up as "KMHPGOS" in the name.
constexpr int kLeftArrow = 0x4B, kRightArrow = 0x4D, kUpArrow = 0x48, kDownArrow = 0x50, kHome = 0x47,
              kEnd = 0x4F, kDelete = 0x53;

struct Case {
  const char* name;
  std::string start;
  std::vector<std::vector<int>> steps;  // each step: codes arriving together
  int result;
  std::string after;
};

// An extended key is a 0 followed by its scan code, so both codes have to arrive in one step.
std::vector<int> ext(int scan) {
  return {0, scan};
}

std::string chars(int n, char c) {
  return std::string(static_cast<std::size_t>(n), c);
}

}  // namespace

class EnterFname : public DialogTest {};

TEST_F(EnterFname, Edits) {
  // The limit is 35 characters: 34 A's accept B and refuse C. The 40 character start refuses B at
  // 39, falls to 34 after six backspaces in all, and then takes C as the 35th.
  const Case cases[] = {
      {"lower case stored as capitals", "AB", {{'c'}, {'d'}, {13}}, 0, "ABCD"},
      {"dot colon blank ignored", "AB", {{'.'}, {':'}, {' '}, {'/'}, {13}}, 0, "AB"},
      {"every sign of the set",
       "",
       {{'-'}, {'_'}, {'#'}, {'\''}, {'`'}, {'^'}, {'('}, {')'}, {'\\'}, {'9'}, {13}},
       0,
       "-_#'`^()\\9"},
      {"arrow and edit keys append their letters",
       "",
       {ext(kLeftArrow),
        ext(kRightArrow),
        ext(kUpArrow),
        ext(kDownArrow),
        ext(kHome),
        ext(kEnd),
        ext(kDelete),
        {13}},
       0,
       "KMHPGOS"},
      {"backspace on empty changes nothing", "", {{8}, {8}, {'A'}, {13}}, 0, "A"},
      {"whole path can be erased", "\\D\\X", {{8}, {8}, {8}, {8}, {13}}, 0, ""},
      {"35 characters at most", chars(34, 'A'), {{'B'}, {'C'}, {13}}, 0, chars(34, 'A') + "B"},
      {"backspace works at the limit", chars(35, 'A'), {{'B'}, {8}, {'C'}, {13}}, 0, chars(34, 'A') + "C"},
      {"long start name can only shrink",
       chars(40, 'A'),
       {{8}, {'B'}, {8}, {8}, {8}, {8}, {8}, {'C'}, {13}},
       0,
       chars(34, 'A') + "C"},
      {"ESC keeps the edits", "PIC", {{'S'}, {27}}, 1, "PICS"},
      {"RETURN with an empty name", "X", {{8}, {13}}, 0, ""},
  };
  for (const Case& c : cases) {
    set_fname(c.start.c_str());
    for (const auto& s : c.steps) keys(s);
    EXPECT_EQ(enterfname(), c.result) << c.name;
    EXPECT_EQ(std::string(fname), c.after) << c.name;
    // Every byte after the terminator stays zero.
    for (std::size_t i = std::strlen(fname); i < sizeof fname; ++i) ASSERT_EQ(fname[i], 0) << c.name;
    // A step left over means the editor returned before it read all its keys; clearing it keeps
    // those keys out of the next case.
    EXPECT_TRUE(backend.steps.empty()) << c.name;
    backend.steps.clear();
  }
}

TEST_F(EnterFname, NameIsDrawnCentredInTheClearedField) {
  set_fname("AB");
  fillbox(170, 236, 470, 252, 4);  // something to clear
  keys({'C'});
  then([] {
    // Redrawn before this key is read: "ABC" is 24 pixels wide.
    const Pixels s = snapshot();
    int lo = 1000, hi = -1;
    for (int y = 240; y <= 248; ++y)
      for (int x = 178; x <= 462; ++x) {
        const int p = px(s, x, y);
        // Only ground (2) and text (10) may stand in the field, so a 4 here is a part that was not
        // cleared.
        ASSERT_TRUE(p == 2 || p == 10) << x << "," << y << " is " << p;
        if (p == 10) lo = std::min(lo, x), hi = std::max(hi, x);
      }
    // The 24 pixels run from 308 to 331; the first glyph may leave up to two blank columns at its
    // left.
    EXPECT_GE(lo, 320 - 12);
    EXPECT_LT(hi, 320 + 12);
    EXPECT_LE(lo, 320 - 12 + 2);
    EXPECT_EQ(px(s, 177, 244), 4);  // outside the field nothing changed
    host::push_key(13);
  });
  EXPECT_EQ(enterfname(), 0);
  EXPECT_STREQ(fname, "ABC");
}

TEST_F(EnterFname, IostatShowsTheMessageAndReturnsTheKey) {
  // An even ground under the message, because message_span takes each pixel of colour 10 on its
  // rows for text.
  fillbox(182, 220, 456, 281, 2);
  then([] {
    expect_message(snapshot(), "CAN'T OPEN FILE");
    host::push_key('q');
  });
  EXPECT_EQ(iostat("CAN'T OPEN FILE"), 'q');
}
