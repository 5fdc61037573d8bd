// Painting through the real program under the script runner: a press on
// the drawing area runs the current tool, chosen with the arrow keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/png.h"
#include "support/run.h"
#include "workspace/palette.h"

namespace {

using tessaro::color;

TEST(PaintEndToEnd, BoxAndReliefBox) {
  ASSERT_TRUE(std::filesystem::exists(TESSARO_BIN)) << "build the tessaro program first";
  support::TempDir dir;
  // Each step is followed by idle reads, so that the program has caught up
  // (a person's next movement comes long after the program polled).
  const char* const steps[] = {
      "key RETURN",
      // BOX (Right twice from FREEHAND-DRAW: 10, then 1), finished with the left button.
      "key RIGHT", "key RIGHT", "move 200 100", "press left", "move 300 100", "release left", "move 300 200",
      "press left", "release left",
      // 3D-BOX (Right once more), finished with the left button.
      "key RIGHT", "move 350 250", "press left", "move 550 250", "release left", "move 550 450", "press left",
      "release left",
      // ESC leaves a started box without a trace.
      "key LEFT", "move 100 300", "press left", "move 150 300", "release left", "move 150 400", "key ESC",
      "move 600 20", "shot paint.png", "key ESC", "key Y"};
  std::string script;
  for (const char* step : steps) script += std::string(step) + "\nwait 20\n";
  const support::RunResult r = support::run_script(dir, script);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  const support::PngImage shot = support::read_png(dir / "paint.png");
  ASSERT_TRUE(shot.ok()) << shot.error;
  // Foreground 15 inside the box, background 7 around it.
  EXPECT_EQ(shot.at(250, 150), color[15]);
  EXPECT_EQ(shot.at(199, 150), color[7]);
  EXPECT_EQ(shot.at(301, 150), color[7]);
  // The relief box rises from level 7 at its edge to 15 in the middle.
  EXPECT_EQ(shot.at(450, 350), color[15]);
  EXPECT_EQ(shot.at(351, 350), color[7]);
  // The cancelled box left nothing.
  EXPECT_EQ(shot.count(100, 300, 150, 400, color[7]), 51 * 101);
}

}  // namespace
