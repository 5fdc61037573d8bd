// The window's comforts through the script runner: the mouse wheel turns
// the levels as Up and Down do, a dropped file loads as LOAD IMAGE loads it
// without a box, and the title names the picture's file and marks changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/band_picture.h"
#include "support/case_name.h"
#include "support/png.h"
#include "support/run.h"
#include "support/screen_assert.h"

namespace {

const std::string kQuit = "key ESC\nkey Y\n";

// Past the title panel, the steps, then a shot.
support::PngImage shot_after(const std::string& steps, const std::vector<std::string>& files = {},
                             const std::string& quit = kQuit) {
  support::TempDir dir;
  for (std::size_t i = 0; i + 1 < files.size(); i += 2) dir.write(files[i], files[i + 1]);
  support::RunResult r = support::run_script(dir, "key ESC\n" + steps + "move 620 400\nshot s.png\n" + quit);
  EXPECT_EQ(r.exit_status, 0) << support::describe(r);
  return support::read_png(dir / "s.png");
}

struct WheelCase {
  const char* wheel;
  const char* keys;
};

class Wheel : public ::testing::TestWithParam<WheelCase> {};

TEST_P(Wheel, TurnsTheLevelsAsTheKeysDo) {
  support::PngImage turned = shot_after(GetParam().wheel);
  support::PngImage keyed = shot_after(GetParam().keys);
  ASSERT_TRUE(turned.ok()) << turned.error;
  EXPECT_SCREEN_EQ(turned, keyed);
  EXPECT_GT(support::count_differences(support::screen_of(turned), support::screen_of(shot_after(""))), 0)
      << "the wheel changed nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, Wheel,
                         ::testing::Values(WheelCase{"wheel up\nwheel up\n", "key UP\nkey UP\n"},
                                           WheelCase{"wheel down\n", "key DOWN\n"},
                                           WheelCase{"wheel ctrl up\n", "key CTRL+UP\n"},
                                           WheelCase{"wheel ctrl down\nwheel ctrl down\nwheel ctrl down\n",
                                                     "key CTRL+DOWN\nkey CTRL+DOWN\nkey CTRL+DOWN\n"}),
                         [](const ::testing::TestParamInfo<WheelCase>& info) {
                           return support::case_name(info.index, info.param.wheel);
                         });

// LOAD IMAGE clicked and the start-up name (the directory and NONAME)
// replaced by `name`; RETURN unless `enter` is false.
std::string open_load(const std::string& name, bool enter = true) {
  std::string s = "move 15 207\npress left\nwait 200\nrelease left\n";
  for (int i = 0; i < 80; ++i) s += "key BACKSPACE\n";
  return s + "type " + name + "\n" + (enter ? "key RETURN\n" : "");
}

TEST(WheelInADialog, WaitsForTheMainScreen) {
  // In the name field the wheel types nothing (the Up key would type an
  // H there); back at the main screen it turns the level.
  const std::string typing = open_load("HILLS", false);
  EXPECT_SCREEN_EQ(shot_after(typing + "wheel up\n", {}, "key ESC\n" + kQuit),
                   shot_after(typing, {}, "key ESC\n" + kQuit));
  EXPECT_SCREEN_EQ(shot_after(typing + "wheel up\nkey ESC\n"), shot_after(typing + "key ESC\nkey UP\n"));
}

TEST(Drop, ATargaOrPngFileLoadsAsLoadImageWithoutABox) {
  const std::string tga = support::bands_targa(), png = support::bands_png();
  support::PngImage by_dialog = shot_after(open_load("HILLS") + "key N\nkey RETURN\n", {"HILLS.TGA", tga});
  EXPECT_GT(support::count_differences(support::screen_of(by_dialog), support::screen_of(shot_after(""))), 0);
  EXPECT_SCREEN_EQ(shot_after("drop HILLS.TGA\n", {"HILLS.TGA", tga}), by_dialog);
  EXPECT_SCREEN_EQ(shot_after("drop hills.png\n", {"hills.png", png}), by_dialog);
  // Any host path, whatever its name says.
  support::TempDir dir;
  std::filesystem::create_directory(dir / "my pictures");
  dir.write("my pictures/hills.depth", png);
  EXPECT_SCREEN_EQ(shot_after("drop " + (dir / "my pictures" / "hills.depth").string() + "\n"), by_dialog);
}

TEST(Drop, InADialogWaitsForTheMainScreen) {
  const std::string tga = support::bands_targa();
  const std::string typing = open_load("OTHER", false);
  // The dialog goes on as if nothing came; once it is closed the file loads.
  EXPECT_SCREEN_EQ(shot_after(typing + "drop HILLS.TGA\n", {"HILLS.TGA", tga}, "key ESC\n" + kQuit),
                   shot_after(typing, {"HILLS.TGA", tga}, "key ESC\n" + kQuit));
  EXPECT_SCREEN_EQ(shot_after(typing + "drop HILLS.TGA\nkey ESC\n", {"HILLS.TGA", tga}),
                   shot_after("drop HILLS.TGA\n", {"HILLS.TGA", tga}));
}

struct BadDrop {
  const char* what;
  const char* dropped;             // the file dropped; LOAD IMAGE is given BAD
  std::vector<std::string> files;  // name, bytes
};

class BadDrops : public ::testing::TestWithParam<BadDrop> {};

TEST_P(BadDrops, GiveLoadImagesMessageAndKeepThePicture) {
  const std::vector<std::string>& files = GetParam().files;
  // The message as the dialog shows it for the same file, in the rows of
  // the window where it stands (the dialog's name field lies above).
  const support::ScreenPart message({186, 252, 452, 272});
  const std::string acknowledged = "key RETURN\n" + kQuit;
  const std::string drop = std::string("drop ") + GetParam().dropped + "\n";
  support::PngImage dropped = shot_after(drop, files, acknowledged);
  support::PngImage by_dialog = shot_after(open_load("BAD") + "key N\nkey RETURN\n", files, acknowledged);
  EXPECT_SCREEN_EQ_IN(support::screen_of(dropped), support::screen_of(by_dialog), message);
  EXPECT_GT(
      support::count_differences(support::screen_of(dropped), support::screen_of(shot_after("")), message),
      0);
  // A key takes the message away: the picture is as it was.
  EXPECT_SCREEN_EQ(shot_after(drop + "key RETURN\n", files), shot_after(""));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadDrops,
    ::testing::Values(BadDrop{"missing", "BAD.TGA", {}},
                      BadDrop{"not a picture", "BAD.TGA", {"BAD.TGA", "hello, world\n"}},
                      BadDrop{"a broken PNG", "BAD.PNG", {"BAD.PNG", "\x89PNG\r\n\x1a\n broken"}}),
    [](const ::testing::TestParamInfo<BadDrop>& info) {
      return support::case_name(info.index, info.param.what);
    });

// Ctrl+S: the save's name field at once, the same bytes as OKAY's Y, and
// back to the picture as it was.
TEST(CtrlS, SavesAsOkaysYDoesAndReturnsToThePicture) {
  std::string name;
  for (int i = 0; i < 80; ++i) name += "key BACKSPACE\n";
  name += "type SAVED\nkey RETURN\nkey RETURN\n";
  const std::string drawn = "click left 300 300\nclick left 200 100\nkey DOWN\nclick left 400 400\n";
  const std::string okay_y = "move 47 207\npress left\nwait 200\nrelease left\nkey Y\n";
  support::TempDir by_key, by_okay;
  support::RunResult r =
      support::run_script(by_key, "key ESC\n" + drawn + "move 620 400\nshot before.png\nkey CTRL+S\n" + name +
                                      "move 620 400\nshot after.png\ntitle t.txt\n" + kQuit);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  r = support::run_script(by_okay, "key ESC\n" + drawn + okay_y + name + kQuit);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  const std::string saved = by_key.read("SAVED.TGA");
  EXPECT_EQ(saved.size(), 265998u);
  EXPECT_TRUE(saved == by_okay.read("SAVED.TGA")) << "Ctrl+S wrote other bytes than OKAY's Y";
  EXPECT_SCREEN_EQ(support::read_png(by_key / "after.png"), support::read_png(by_key / "before.png"));
  EXPECT_EQ(by_key.read("t.txt"), "Tessaro - SAVED.TGA\n");
}

TEST(Title, NamesThePicturesFileAndMarksChanges) {
  support::TempDir dir;
  dir.write("hills.png", support::bands_png());
  std::string save = "move 47 207\npress left\nwait 200\nrelease left\nkey Y\n";
  for (int i = 0; i < 80; ++i) save += "key BACKSPACE\n";
  save += "type SAVED\nkey RETURN\nkey RETURN\n";
  const std::string script =
      "key ESC\ntitle 0.txt\n"
      "click left 300 300\ntitle 1.txt\n" +
      save + "title 2.txt\n" +
      "drop hills.png\ntitle 3.txt\n"
      "click left 200 400\ntitle 4.txt\n" +
      open_load("SAVED") + "key N\nkey RETURN\ntitle 5.txt\n" + kQuit;
  support::RunResult r = support::run_script(dir, script);
  ASSERT_EQ(r.exit_status, 0) << support::describe(r);
  const char* expected[] = {"Tessaro",
                            "Tessaro *",
                            "Tessaro - SAVED.TGA",
                            "Tessaro - hills.png",
                            "Tessaro - hills.png *",
                            "Tessaro - SAVED.TGA"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(dir.read(std::to_string(i) + ".txt"), std::string(expected[i]) + "\n");
}

}  // namespace
