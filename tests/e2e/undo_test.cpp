// Undo and redo in the real program: Ctrl+Z brings back the picture as it
// was before each command that changed it, Ctrl+Y (and Ctrl+Shift+Z) the
// one after, pixel for pixel; nothing else is a step, and the keys do
// nothing inside a dialog.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/png.h"
#include "support/run.h"

namespace {

using Area = std::vector<std::uint8_t>;

// The drawing area of a shot, by palette index.
Area area(const support::PngImage& shot) {
  Area a;
  for (int y = 2; y <= 466; ++y)
    for (int x = 66; x <= 637; ++x) a.push_back(shot.at(x, y));
  return a;
}

// Each step followed by idle reads, as a person's next move comes long
// after the program has caught up.
std::string steps(std::initializer_list<std::string> list) {
  std::string s;
  for (const std::string& step : list) s += step + "\nwait 20\n";
  return s;
}

std::string icon(int x, int y) {
  return steps(
      {"move " + std::to_string(x) + " " + std::to_string(y), "press left", "wait 200", "release left"});
}

std::string shot(const std::string& name) {
  return "move 620 400\nshot " + name + ".png\n";
}

// A grey Targa picture of 100 x 50 pixels in four levels.
std::string small_tga() {
  std::string f(18, '\0');
  f[2] = 3;
  f[12] = 100;
  f[14] = 50;
  f[16] = 8;
  f[17] = 0x20;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) f.push_back(static_cast<char>(16 * ((x / 25 + y / 10) % 4) + 8 + 48));
  return f;
}

// Fill, box, grab and paste, CLEAR IMAGE, LOAD IMAGE: a shot after each.
std::string five_commands() {
  std::string s = steps({"key RETURN"}) + shot("s0");
  // AREA-FILL in level 14, which is nowhere yet: the whole area.
  s += icon(15, 111) + steps({"key UP", "move 250 150", "press left", "release left"}) + shot("s1");
  // BOX in level 15.
  s += icon(15, 15) +
       steps({"key DOWN", "move 200 100", "press left", "move 300 100", "release left", "move 300 200",
              "press left", "release left"}) +
       shot("s2");
  // GRAB copies a part of the box (no change), then pastes it lower right.
  s += icon(15, 175) + steps({"move 180 80", "press left", "move 220 120", "move 260 160", "release left"}) +
       shot("copied");
  s += steps({"move 420 300", "press left", "release left"}) + shot("s3");
  // CLEAR IMAGE, then LOAD IMAGE of P.TGA, 1:1.
  s += icon(47, 175) + shot("s4");
  s += icon(15, 207);
  for (int i = 0; i < 80; ++i) s += "key BACKSPACE\n";
  s += steps({"type P", "key RETURN", "key N", "key RETURN"}) + shot("s5");
  return s;
}

class Undo : public ::testing::Test {
 protected:
  support::PngImage run(const std::string& script) {
    dir.write("P.TGA", small_tga());
    result = support::run_script(dir, script + "key ESC\nkey Y\n");
    EXPECT_EQ(result.exit_status, 0) << support::describe(result);
    return {};
  }
  Area at(const std::string& name) {
    support::PngImage p = support::read_png(dir / (name + ".png"));
    EXPECT_TRUE(p.ok()) << name << ": " << p.error;
    return area(p);
  }
  support::TempDir dir;
  support::RunResult result;
};

TEST_F(Undo, StepsBackAndForthThroughEachCommand) {
  std::string s = five_commands();
  for (int i = 4; i >= 0; --i) s += steps({"key CTRL+Z"}) + shot("u" + std::to_string(i));
  s += steps({"key CTRL+Z"}) + shot("none");  // nothing more to undo
  for (int i = 1; i <= 5; ++i)
    s += steps({i % 2 ? "key CTRL+Y" : "key CTRL+SHIFT+Z"}) + shot("r" + std::to_string(i));
  s += steps({"key CTRL+Y"}) + shot("end");  // nothing more to redo
  run(s);
  // Every command changed the picture.
  for (int i = 1; i <= 5; ++i) ASSERT_NE(at("s" + std::to_string(i)), at("s" + std::to_string(i - 1))) << i;
  EXPECT_EQ(at("copied"), at("s2"));
  for (int i = 0; i <= 4; ++i)
    EXPECT_EQ(at("u" + std::to_string(i)), at("s" + std::to_string(i))) << "undo " << i;
  EXPECT_EQ(at("none"), at("s0"));
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(at("r" + std::to_string(i)), at("s" + std::to_string(i))) << "redo " << i;
  EXPECT_EQ(at("end"), at("s5"));
}

TEST_F(Undo, ANewCommandAfterAnUndoDropsTheRedo) {
  std::string s = five_commands() + steps({"key CTRL+Z", "key CTRL+Z"}) + shot("back");
  s += icon(47, 175) + shot("cleared");  // CLEAR IMAGE on the grabbed-and-pasted picture
  s += steps({"key CTRL+Y"}) + shot("noredo") + steps({"key CTRL+Z"}) + shot("undone");
  run(s);
  EXPECT_EQ(at("back"), at("s3"));
  EXPECT_EQ(at("noredo"), at("cleared"));
  EXPECT_EQ(at("undone"), at("s3"));
}

// A cut (GRAB dragged with the right button) is a step of its own.
TEST_F(Undo, ACutComesBackAndGoesAgain) {
  std::string s = steps({"key RETURN", "key RIGHT", "key RIGHT", "move 200 100", "press left", "move 300 100",
                         "release left", "move 300 200", "press left", "release left"}) +
                  shot("box");
  s += icon(15, 175) +
       steps({"move 150 80", "press right", "move 200 120", "move 250 150", "release right"}) + shot("cut");
  s += steps({"key CTRL+Z"}) + shot("undone") + steps({"key CTRL+Y"}) + shot("redone");
  run(s);
  ASSERT_NE(at("cut"), at("box"));
  EXPECT_EQ(at("undone"), at("box"));
  EXPECT_EQ(at("redone"), at("cut"));
}

// A file dropped on the window is loaded like LOAD IMAGE: one step.
TEST_F(Undo, ADroppedFileIsAStep) {
  std::string s = steps({"key RETURN"}) + shot("empty") + steps({"drop " + (dir / "P.TGA").string()}) +
                  shot("dropped") + steps({"key CTRL+Z"}) + shot("undone") + steps({"key CTRL+Y"}) +
                  shot("redone");
  run(s);
  ASSERT_NE(at("dropped"), at("empty"));
  EXPECT_EQ(at("undone"), at("empty"));
  EXPECT_EQ(at("redone"), at("dropped"));
}

// A hundred boxes, then a hundred undos back to the empty picture and a
// hundred redos forward to the last.
TEST_F(Undo, AHundredStepsBackAndForth) {
  std::string s = steps({"key RETURN", "key RIGHT", "key RIGHT"}) + shot("empty");
  for (int i = 0; i < 100; ++i) {
    const int x = 70 + (i % 20) * 28, y = 5 + (i / 20) * 90;
    // Levels 14 and 15 by turns (a box at the background level would change nothing).
    s += steps({i % 2 ? "key DOWN" : "key UP", "move " + std::to_string(x) + " " + std::to_string(y),
                "press left", "move " + std::to_string(x + 20) + " " + std::to_string(y), "release left",
                "move " + std::to_string(x + 20) + " " + std::to_string(y + 80), "press left",
                "release left"});
    if (i == 49) s += shot("half");
  }
  s += shot("full");
  for (int i = 0; i < 50; ++i) s += steps({"key CTRL+Z"});
  s += shot("backhalf");
  for (int i = 0; i < 50; ++i) s += steps({"key CTRL+Z"});
  s += shot("back") + steps({"key CTRL+Z"}) + shot("stillback");
  for (int i = 0; i < 100; ++i) s += steps({"key CTRL+Y"});
  s += shot("forth");
  run(s);
  ASSERT_NE(at("full"), at("empty"));
  EXPECT_EQ(at("backhalf"), at("half"));
  EXPECT_EQ(at("back"), at("empty"));
  EXPECT_EQ(at("stillback"), at("empty"));
  EXPECT_EQ(at("forth"), at("full"));
}

// OKAY (a stereogram run, answered N to the save) and a depth-map save are
// no steps: the undo after them takes back the box before them.
TEST_F(Undo, AStereogramAndASaveAreNoSteps) {
  std::string s = steps({"key RETURN"}) + shot("empty");
  s += steps({"key RIGHT", "key RIGHT", "move 200 100", "press left", "move 300 100", "release left",
              "move 300 200", "press left", "release left"}) +
       shot("box");
  s += icon(47, 207) + steps({"key N", "key RETURN", "key RETURN"}) + shot("rds") +
       steps({"key x", "key N"}) + shot("afterokay");
  // OKAY again, saving the depth map as D.TGA this time, then ESC in the type dialog.
  s += icon(47, 207) + steps({"key Y"});
  for (int i = 0; i < 80; ++i) s += "key BACKSPACE\n";
  s += steps({"type D", "key RETURN", "key ESC"}) + shot("aftersave");
  s += steps({"key CTRL+Z"}) + shot("undone");
  run(s);
  EXPECT_TRUE(dir.exists("D.TGA"));
  ASSERT_NE(at("rds"), at("box"));  // the stereogram was on the screen
  EXPECT_EQ(at("afterokay"), at("box"));
  EXPECT_EQ(at("aftersave"), at("box"));
  EXPECT_EQ(at("undone"), at("empty"));
}

// Inside a dialog or a tool the keys are what they always were: the quit
// question ignores them, the file name takes no such character, and the
// picture is as before once the dialog is gone; the history is intact.
TEST_F(Undo, DoesNothingInsideADialog) {
  std::string s = steps({"key RETURN", "key RIGHT", "key RIGHT", "move 200 100", "press left", "move 300 100",
                         "release left", "move 300 200", "press left", "release left"}) +
                  shot("box");
  s += steps({"key ESC", "key CTRL+Z", "key CTRL+Y", "key N"}) + shot("afterquit");
  s += icon(15, 207) + steps({"key CTRL+Z", "key CTRL+Z", "key ESC"}) + shot("afterload");
  s += steps({"key CTRL+Z"}) + shot("undone");
  run(s);
  EXPECT_EQ(at("afterquit"), at("box"));
  EXPECT_EQ(at("afterload"), at("box"));
  EXPECT_NE(at("undone"), at("box"));
}

// The status line says what happened; the next key gives it back.
TEST_F(Undo, SaysSoOnTheStatusLine) {
  std::string s = steps({"key RETURN"}) + shot("idle") + steps({"key CTRL+Z"}) + shot("nothing");
  s += steps({"key UP"}) + shot("later");
  run(s);
  support::PngImage idle = support::read_png(dir / "idle.png"),
                    nothing = support::read_png(dir / "nothing.png"),
                    later = support::read_png(dir / "later.png");
  auto status = [](const support::PngImage& p) {
    Area a;
    for (int y = 470; y <= 479; ++y)
      for (int x = 64; x <= 575; ++x) a.push_back(p.at(x, y));
    return a;
  };
  EXPECT_NE(status(nothing), status(idle));
  EXPECT_EQ(status(later), status(idle));
}

}  // namespace
