// The text tool's offset from the press point to the top of the capitals.
#include <cstdlib>

#include "draw/primitives.h"
#include "screen/text_fixture.h"

using namespace tessaro;

using TextOffset = TextTest;

// The text tool lifts its text by getcharYdist so that the press point marks
// the top of the capitals: the cap line must lie that far below y.
TEST_F(TextOffset, CapLineLiesTheTextToolOffsetBelowY) {
  for (int font = 1; font <= 10; ++font)
    for (int size = 1; size <= 10; ++size) {
      clear();
      settextstyle(font, HORIZ_DIR, size);
      setcolor(15);
      outtextxy(20, 10, "E");
      const Box b = ink();
      ASSERT_FALSE(b.empty());
      EXPECT_LE(std::abs(b.top - 10 - getcharYdist(font, size)), 1)
          << "font " << font << " size " << size << " cap at " << b.top - 10;
    }
}
