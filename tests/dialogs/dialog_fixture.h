// Running the file dialogs against the device: a backend that hands over
// one scripted step (keys, a pointer state, a look at the screen) each time
// the dialog spins on its input, and a fixture with an open device, the
// workspace globals and a fresh current directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/primitives.h"
#include "host/host.h"
#include "screen/framebuffer.h"
#include "screen/graphics.h"
#include "screen/mouse.h"
#include "support/device.h"
#include "support/run.h"
#include "support/screen_assert.h"
#include "support/step_backend.h"
#include "workspace/globals.h"
#include "workspace/layout.h"
#include "workspace/palette.h"

using namespace tessaro;

namespace tgatest {

using Pixels = support::Pixels;
using support::snapshot;
inline int px(const Pixels& s, int x, int y) {
  return support::pixel(s, x, y);
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(support::open_device());
    host::clear_keys();
    host::install_backend(&backend);
    if (tessaro::bitmap == nullptr) tessaro::bitmap = new unsigned char[tessaro::kBitmapSize];
    std::memcpy(tessaro::rgbpal, tessaro::start_rgbpal, sizeof tessaro::rgbpal);
    tessaro::loadinbox = 0;
    M_xpos.store(300);
    M_ypos.store(300);
    M_buttonstatus.store(0);
    tessaro::setupicons();
    tessaro::resetstatus();
    paint_picture();
    dir = std::make_unique<support::TempDir>();
    ASSERT_EQ(getcwd(old_cwd, sizeof old_cwd), old_cwd);
    ASSERT_EQ(chdir(dir->path().c_str()), 0);
    set_fname("PIC");
  }
  void TearDown() override {
    EXPECT_TRUE(backend.steps.empty()) << backend.steps.size() << " steps not taken";
    EXPECT_FALSE(host::key_waiting()) << "a key was left unread";
    host::install_backend(nullptr);
    host::clear_keys();
    M_buttonstatus.store(0);
    if (chdir(old_cwd) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd;
    dir.reset();
    closegraph();
  }

  // Stripes of every level with a block over the window's place.
  static void paint_picture() {
    for (int y = 2; y <= 466; ++y)
      for (int x = 66; x <= 637; ++x) putpixel(x, y, tessaro::color[(x / 13 + y / 31) % 16]);
    fillbox(200, 150, 420, 330, tessaro::color[12]);
  }

  static void set_fname(const char* name) {
    std::memset(tessaro::fname, 0, sizeof tessaro::fname);
    std::strcpy(tessaro::fname, name);
  }

  // One step: these codes arrive together (0 then a scan code for an
  // extended key).
  void keys(std::vector<int> codes) {
    backend.add([codes] {
      for (int c : codes) host::push_key(c);
    });
  }
  void key(int code) { keys({code}); }
  void type(const std::string& text) {
    for (char c : text) key(static_cast<unsigned char>(c));
  }
  void pointer(int x, int y, int buttons) {
    backend.add([x, y, buttons] {
      M_xpos.store(x);
      M_ypos.store(y);
      M_buttonstatus.store(buttons);
    });
  }
  void then(std::function<void()> f) { backend.add(std::move(f)); }

  // Columns of face-colour (10) pixels on the message row of the panel:
  // which message stands there, by its extent.
  static std::pair<int, int> message_span(const Pixels& s) {
    int lo = 1000, hi = -1;
    for (int y = 260; y <= 270; ++y)
      for (int x = 176; x <= 464; ++x)
        if (px(s, x, y) == 10) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return {lo, hi};
  }
  // The message of n characters of the 8x8 font is centred on x = 320.
  static void expect_message(const Pixels& s, const char* text) {
    const int w = textwidth(text);
    const auto [lo, hi] = message_span(s);
    EXPECT_GE(lo, 320 - w / 2) << text;
    EXPECT_LE(lo, 320 - w / 2 + 8) << text;
    EXPECT_LT(hi, 320 - w / 2 + w) << text;
    EXPECT_GE(hi, 320 - w / 2 + w - 9) << text;
  }
  // Looks at the screen while the dialog waits, then presses a key.
  void expect_message_then_key(const char* text, int code = ' ') {
    then([text, code] {
      expect_message(snapshot(), text);
      host::push_key(code);
    });
  }

  bool file_exists(const std::string& name) const { return dir->exists(name); }
  std::string file(const std::string& name) const { return dir->read(name); }
  std::vector<std::string> files() const {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(dir->path())) n.push_back(e.path().filename());
    std::sort(n.begin(), n.end());
    return n;
  }

  // A step after 8 waiting polls in a row.
  support::StepBackend backend{8, 200000};
  std::unique_ptr<support::TempDir> dir;
  char old_cwd[4096] = {};
};

}  // namespace tgatest
