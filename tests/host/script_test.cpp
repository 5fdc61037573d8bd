// The script runner: parsing and the rule that takes one action per
// waiting read.
#include "host/script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/host.h"
#include "host/mouse_driver.h"
#include "host/script_backend.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "support/case_name.h"
#include "support/device.h"
#include "support/png.h"
#include "support/run.h"

namespace {

using host::script::Op;

// The parser is tested on single lines, good and bad, and then the backend that plays the parsed
// actions against a program. Playing is driven by host::poll: after enough polls without a change
// on the screen the next action is taken, and it ends up in the mouse driver, the key buffer or a
// picture file. The StepRule tests stand in for the program, call start to install a script, and
// poll once so that later polls have a screen to compare with.
struct GoodCase {
  const char* line;
  std::vector<host::script::Action> want;
};

// Builds the expected action. ParseIntoActions compares op, a, b and text, but not the last field,
// which is 1 here.
host::script::Action act(Op op, int a = 0, int b = 0, std::string text = {}) {
  return {op, a, b, std::move(text), 1};
}

class ScriptLines : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ScriptLines, ParseIntoActions) {
  host::script::Parsed p = host::script::parse(GetParam().line, "s.txt");
  ASSERT_EQ(p.error, "");
  const auto& want = GetParam().want;
  // The loop below indexes p.actions by the wanted count, so a different length has to stop the
  // test first.
  ASSERT_EQ(p.actions.size(), want.size()) << GetParam().line;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(p.actions[i].op, want[i].op) << GetParam().line << " #" << i;
    EXPECT_EQ(p.actions[i].a, want[i].a) << GetParam().line << " #" << i;
    EXPECT_EQ(p.actions[i].b, want[i].b) << GetParam().line << " #" << i;
    EXPECT_EQ(p.actions[i].text, want[i].text) << GetParam().line << " #" << i;
  }
}

// A click becomes three actions, move, press and release, and type becomes one key per character.
// For keys, b is 1 for an extended code and 2 for CTRL+SHIFT+Z. A # opens a comment after move or
// a key name, but is itself a key in "key #" and plain text after type and drop. Only one space
// after type is a separator, so "type  x" begins with a space.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptLines,
    ::testing::Values(
        GoodCase{"move 10 20", {act(Op::Move, 10, 20)}},
        GoodCase{"  move -5 +7   # comment", {act(Op::Move, -5, 7)}},
        GoodCase{"press left", {act(Op::Press, 1)}}, GoodCase{"release right", {act(Op::Release, 2)}},
        GoodCase{"click right 300 200", {act(Op::Move, 300, 200), act(Op::Press, 2), act(Op::Release, 2)}},
        GoodCase{"key ESC", {act(Op::Key, 27)}}, GoodCase{"key y", {act(Op::Key, 'y')}},
        GoodCase{"key #", {act(Op::Key, '#')}}, GoodCase{"key CTRL+DOWN # level", {act(Op::Key, 145, 1)}},
        GoodCase{"key CODE 0", {act(Op::Key, 0)}}, GoodCase{"key CODE 255", {act(Op::Key, 255)}},
        GoodCase{"key CTRL+SHIFT+Z", {act(Op::Key, 26, 2)}},
        GoodCase{"shot live v.png", {act(Op::Shot, 1, 0, "v.png")}},
        GoodCase{"type a #b", {act(Op::Key, 'a'), act(Op::Key, ' '), act(Op::Key, '#'), act(Op::Key, 'b')}},
        GoodCase{"type  x", {act(Op::Key, ' '), act(Op::Key, 'x')}}, GoodCase{"busy 5", {act(Op::Busy, 5)}},
        GoodCase{"wait", {act(Op::Wait, 1)}}, GoodCase{"wait 2", {act(Op::Wait, 2)}},
        GoodCase{"wait 100000", {act(Op::Wait, 100000)}},
        GoodCase{"shot out/a.png", {act(Op::Shot, 0, 0, "out/a.png")}}, GoodCase{"# only a comment", {}},
        GoodCase{"", {}}, GoodCase{"move 1 2\r", {act(Op::Move, 1, 2)}},
        GoodCase{"wheel up", {act(Op::Wheel, 1)}}, GoodCase{"wheel ctrl down", {act(Op::Wheel, -1, 1)}},
        GoodCase{"drop my pictures/a #1.tga", {act(Op::Drop, 0, 0, "my pictures/a #1.tga")}},
        GoodCase{"title t.txt", {act(Op::Title, 0, 0, "t.txt")}}),
    [](const ::testing::TestParamInfo<GoodCase>& info) {
      return support::case_name(info.index, info.param.line);
    });

struct BadCase {
  const char* text;
  const char* error;  // the start of the message after "s.txt:"
};

class BadScriptLines : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadScriptLines, AreReportedWithFileAndLine) {
  host::script::Parsed p = host::script::parse(GetParam().text, "s.txt");
  // One bad line discards the whole script: in the second row of the table the first line is good,
  // and still no action is returned.
  EXPECT_TRUE(p.actions.empty());
  // Only the start of the message is compared, so the rest can be reworded freely.
  EXPECT_EQ(p.error.rfind(GetParam().error, 0), 0u) << p.error;
}

// The numbers sit just outside what is allowed: 256 and -1 around the key codes 0 to 255, and 0
// for busy and wait, which start at 1. 99999999999 does not fit an int and gets the same message
// as a letter.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScriptLines,
    ::testing::Values(
        BadCase{"jump 1 2", "s.txt:1: unknown step 'jump'"},
        BadCase{"move 1 2\nmove 1", "s.txt:2: usage: move X Y"},
        BadCase{"move a 2", "s.txt:1: move: X and Y"},
        BadCase{"move 99999999999 2", "s.txt:1: move: X and Y"},
        BadCase{"press middle", "s.txt:1: the button"}, BadCase{"click left 1", "s.txt:1: usage: click"},
        BadCase{"key", "s.txt:1: usage: key NAME"}, BadCase{"key FOO", "s.txt:1: unknown key name 'FOO'"},
        BadCase{"key CODE 256", "s.txt:1: key CODE"}, BadCase{"key CODE -1", "s.txt:1: key CODE"},
        BadCase{"type", "s.txt:1: type needs a text"},
        BadCase{"type caf\xc3\xa9", "s.txt:1: type: only printable"}, BadCase{"busy 0", "s.txt:1: busy"},
        BadCase{"wait 0", "s.txt:1: wait"}, BadCase{"shot", "s.txt:1: usage: shot"},
        BadCase{"shot a.png b.png", "s.txt:1: usage: shot"}, BadCase{"wheel left", "s.txt:1: usage: wheel"},
        BadCase{"wheel shift up", "s.txt:1: usage: wheel"},
        BadCase{"drop", "s.txt:1: drop needs a file name"}, BadCase{"title", "s.txt:1: usage: title FILE"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      return support::case_name(info.index, info.param.text);
    });

// A program loop in miniature: it reads input; when `draw` says so it
// draws something first, as a busy program would.
class StepRule : public ::testing::Test {
 protected:
  // The device is open, so that what the program draws reaches the host's
  // frame and a shot.
  void SetUp() override {
    ASSERT_TRUE(support::open_device(support::Fonts::kNone));
    host::reset_mouse_driver();
    host::clear_keys();
    SetupMouse(0x1F);
  }
  void TearDown() override {
    closegraph();
    // The host holds a bare pointer to the backend, so it is taken out before the fixture destroys
    // backend_.
    host::install_backend(nullptr);
    host::clear_keys();
    host::reset_mouse_driver();
  }
  void start(const std::string& text) {
    auto backend = host::make_script_backend_from_text(text, "s.txt");
    // A failed assertion leaves only start, not the test that called it.
    ASSERT_TRUE(backend) << backend.error().message();
    backend_ = std::move(backend).value();
    host::install_backend(backend_.get());
  }
  void busy_read() {
    // The colour differs from the one before on each call, so the poll that follows finds a
    // changed screen.
    putpixel(0, 0, ++colour_ % 16);  // a change of a pixel
    host::poll();
  }
  // Waiting reads: as many as make the runner take its next step, or one
  // fewer.
  static void settle() {
    for (long i = 0; i < host::kScriptSettleReads; ++i) host::poll();
  }
  static void settle_but_one() {
    // Counts from 1, hence one poll fewer than settle; the next quiet poll then triggers the step.
    for (long i = 1; i < host::kScriptSettleReads; ++i) host::poll();
  }
  std::unique_ptr<host::Backend> backend_;
  int colour_ = 0;
};

TEST_F(StepRule, AStepWaitsUntilTheProgramHasWaitedAWhileAndNoneWhileDrawing) {
  start("move 100 100\nmove 200 200\n");
  host::poll();  // the first read has nothing to compare with
  settle_but_one();
  EXPECT_EQ(M_xpos.peek(), 320);
  host::poll();
  EXPECT_EQ(M_xpos.peek(), 100);
  // The quiet reads before the drawing are kept: all but one of them, two busy reads, and a single
  // further quiet read bring the second move. Drawing holds the count up but does not set it back
  // to zero.
  settle_but_one();
  busy_read();  // reads right after drawing do not count
  busy_read();
  EXPECT_EQ(M_xpos.peek(), 100);
  host::poll();
  EXPECT_EQ(M_xpos.peek(), 200);
}

TEST_F(StepRule, AClickIsThreeStepsSoALoopSeesTheButtonDown) {
  start("click left 50 60\n");
  host::poll();
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    settle();
    seen.push_back(M_buttonstatus.peek());
  }
  // One entry per step: after the move the button is still up, after the press it is down, after
  // the release it is up again. A press and release in the same step would be missed by a loop
  // that only looks at the state.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(M_xpos.peek(), 50);
  EXPECT_EQ(M_ypos.peek(), 60);
}

TEST_F(StepRule, AWaitOfNTakesNSteps) {
  start("key a\nwait 3\nkey b\n");
  host::poll();
  settle();
  EXPECT_EQ(host::pop_key(), 'a');
  // Each pass uses up one of the three wait steps; the settle after the loop takes "key b".
  for (int i = 0; i < 3; ++i) {
    settle();
    EXPECT_FALSE(host::key_waiting()) << "after wait step " << i + 1;
  }
  settle();
  EXPECT_EQ(host::pop_key(), 'b');
}

TEST_F(StepRule, TypePushesOneKeyPerStep) {
  start("type ab\nkey UP\n");
  host::poll();
  settle();
  EXPECT_EQ(host::pop_key(), 'a');
  EXPECT_FALSE(host::key_waiting());
  settle();
  EXPECT_EQ(host::pop_key(), 'b');
  settle();
  // UP is extended, so its one step gives two codes, 0 and 72.
  EXPECT_EQ(host::pop_key(), 0);
  EXPECT_EQ(host::pop_key(), 72);
}

TEST_F(StepRule, BusyTakesTheNextStepAtTheNthReadWhateverTheProgramDoes) {
  start("key a\nbusy 3\nkey b\n");
  host::poll();
  settle();  // takes 'a' and starts counting
  // The key is already in the buffer, so this getch does not use up one of the three reads that
  // busy counts.
  EXPECT_EQ(getch(), 'a');
  busy_read();
  busy_read();
  EXPECT_FALSE(host::key_waiting());
  busy_read();  // the third
  ASSERT_TRUE(host::key_waiting());
  EXPECT_EQ(host::pop_key(), 'b');
}

TEST_F(StepRule, DelayOnlyAdvancesTheVirtualClock) {
  start("wait\n");
  std::uint64_t before = host::virtual_ms();
  auto t0 = std::chrono::steady_clock::now();
  delay(5000);
  EXPECT_EQ(host::virtual_ms(), before + 5000);
  // The bound of two seconds is far below the five asked for, yet wide enough for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

TEST_F(StepRule, AShotIsThePaletteIndicesOfTheScreen) {
  support::TempDir dir;
  std::string path = (dir / "s.png").string();
  putpixel(5, 7, 12);
  putpixel(639, 479, 3);
  Mshow();  // the pointer is never part of a shot
  // The pointer is put right onto the pixel checked below, where it would change the result if it
  // were drawn into the shot.
  host::mouse_move_to(5, 7);
  start("shot " + path + "\n");
  host::poll();
  settle();
  support::PngImage img = support::read_png(path);
  ASSERT_TRUE(img.ok()) << img.error;
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 480);
  EXPECT_EQ(img.at(5, 7), 12);
  EXPECT_EQ(img.at(639, 479), 3);
  EXPECT_EQ(img.palette.size(), 16u);
}

// Writes to stderr because EXPECT_EXIT matches its pattern against what the child process prints
// there.
void cleanup_note() {
  std::fputs("cleanup ran\n", stderr);
}

TEST_F(StepRule, AnExhaustedScriptEndsWithStatus3AfterTheCleanup) {
  start("wait\n");
  host::set_shutdown(nullptr, cleanup_note);
  auto wait_for_key = [] {
    getch();
    // Reached only if getch returns. Status 0 then fails the test at once instead of letting the
    // child run on.
    std::exit(0);
  };
  // The pattern spans both lines, so it also fixes the order: first the reason, then the cleanup.
  EXPECT_EXIT(wait_for_key(), ::testing::ExitedWithCode(3),
              "script ended while the program waits for input\ncleanup ran");
  // The hook is process-wide and would otherwise stay set for later tests.
  host::set_shutdown(nullptr, nullptr);
}

TEST_F(StepRule, KeysStillWaitingAreReadBeforeTheScriptCountsAsUsedUp) {
  start("key a\nkey b\n");
  host::poll();
  settle();
  settle();  // both keys are in the buffer now, the script is used up
  // A used-up script ends the program only when the key buffer is empty too. Otherwise the last
  // keys of a script would be lost on a program that is slow to read them.
  settle();  // the program has not read them yet: no end
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 'b');
  auto wait_again = [] {
    getch();
    std::exit(0);
  };
  EXPECT_EXIT(wait_again(), ::testing::ExitedWithCode(3), "script ended");
}

TEST_F(StepRule, AProgramThatNeverStopsDrawingStillEndsWhenTheScriptIsUsedUp) {
  start("");
  // The screen changes before each poll, so the reads never count as waiting. An empty script must
  // still end the run, or a program that keeps drawing would hang the test.
  auto draw_forever = [this] {
    for (;;) busy_read();
  };
  EXPECT_EXIT(draw_forever(), ::testing::ExitedWithCode(3), "script ended");
}

TEST_F(StepRule, AFailedShotEndsTheRunWithAMessage) {
  start("shot /nonexistent-dir/x.png\n");
  auto run = [] {
    // The shot is taken only after enough quiet polls, so the loop goes on until the failing step
    // ends the process. The message names the script line that failed.
    for (;;) host::poll();
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(3), "script line 1: cannot write");
}

}  // namespace
