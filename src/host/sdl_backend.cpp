// The SDL2 window: shows the framebuffer scaled by a whole number with the
// pointer composited over it, and turns window events into key codes and
// mouse driver input. Polling is cheap while the program is busy; once it
// has settled (a long run of reads with nothing drawn and nothing new) it
// sleeps until the next event, so an idle program costs next to no CPU and
// an event is answered at once.
#include "host/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "host/frame.h"
#include "host/input_queue.h"
#include "host/keys.h"
#include "host/mouse_driver.h"
#include "host/sdl_keymap.h"
#include "host/sdl_live_window.h"
#include "host/sdl_present.h"
#include "host/sdl_window_manager.h"
#include "host/window_requests.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// While the program draws, or has read its input only a few times since it
// last drew or got something new, events are looked for this often: its
// loops read the pointer dozens of times a pass (the icon bar once for each
// of its 30 controls), and a sleep in the middle of a pass would hold up
// the answer to a click.
constexpr auto kPumpInterval = std::chrono::milliseconds(2);
// Quiet reads in a row (nothing drawn, no event) after which the program has
// surely finished its pass and waits: only then does a read sleep, until an
// event arrives, the next frame is due or kIdleWaitMs passed.
constexpr long kSettleReads = 1000;
constexpr int kIdleWaitMs = 50;
constexpr auto kPresentInterval = std::chrono::milliseconds(16);  // about 60 a second
// TESSARO_SCALE=n (1..8) or the largest scale up to 3 that fits the display.
int window_scale() {
  if (const char* s = std::getenv("TESSARO_SCALE"); s && *s) {
    char* end = nullptr;
    long n = std::strtol(s, &end, 10);
    if (*end == '\0' && n >= 1 && n <= 8) return static_cast<int>(n);
    std::fprintf(stderr, "tessaro: TESSARO_SCALE must be a whole number from 1 to 8; ignored\n");
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  int fit = std::min(usable.w / geometry::kScreenWidth, usable.h / geometry::kScreenHeight);
  return std::clamp(fit, 1, 3);
}

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override { display_closed(); }

  bool display_opened() override {
    if (window_) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // ours turn them into a normal end
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // SDL would capture the mouse for the window with the keyboard focus
    // while a button is held; with the live view focused, a drag in the
    // main window would lose its moves and its release. The X server's own
    // grab of a press keeps a drag with the window it began in.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // The close button comes as the window's own event, asked about once.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return fail("cannot start the video system");
    // Without a display SDL falls back to drivers that show nothing: the
    // program would run where nobody can see it. Only when asked for by
    // name (SDL_VIDEODRIVER) are they taken.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
        !(asked && std::string(asked) == driver)) {
      SDL_SetError("no display (is DISPLAY set?)");
      return fail("cannot open the window");
    }
    int scale = window_scale();
    shown_title_ = window_title_generation();
    window_ = SDL_CreateWindow(window_title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               geometry::kScreenWidth * scale, geometry::kScreenHeight * scale,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_) return fail("cannot open the window");
    SDL_SetWindowMinimumSize(window_, geometry::kScreenWidth, geometry::kScreenHeight);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return fail("cannot draw into the window");
    SDL_RenderSetLogicalSize(renderer_, geometry::kScreenWidth, geometry::kScreenHeight);
    fit_scale();
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 geometry::kScreenWidth, geometry::kScreenHeight);
    if (!texture_) return fail("cannot make the screen texture");
    // Shown only now: making the renderer may replace the window by one
    // with another visual, and the first one should never appear.
    SDL_ShowWindow(window_);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    present();
    return true;
  }

  void display_closed() override {
    live_.close();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    // The video system stays up until the process ends: shutting it down
    // unloads the X libraries, which lose a few blocks on the way out.
  }

  void poll(bool waiting) override {
    if (!window_) return;
    input_.read();
    quiet_reads_ = waiting ? quiet_reads_ + 1 : 0;
    const bool settled = quiet_reads_ >= kSettleReads;
    Clock::time_point now = Clock::now();
    if (!settled && now - last_pump_ < kPumpInterval) return;
    last_pump_ = now;
    if (drain_events() != kNothing) quiet_reads_ = 0;
    present_if_due(now);
    if (!settled || quiet_reads_ == 0) return;
    if (now = Clock::now(); input_.held_back(now)) {
      // The program has read the button state often enough; let the rest
      // of the hold pass without spinning.
      if (input_.reads_done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(input_.hold_left(now));
        SDL_Delay(static_cast<Uint32>(std::clamp<long long>(left.count(), 1, 30)));
      }
      return;
    }
    // Sleep until an event arrives, the next frame is due or a while passed.
    int timeout = kIdleWaitMs;
    if (frame_changed()) {
      auto due = std::chrono::duration_cast<std::chrono::milliseconds>(last_present_ + kPresentInterval -
                                                                       Clock::now())
                     .count();
      timeout = static_cast<int>(std::clamp<long long>(due, 1, kIdleWaitMs));
    }
    // Wait without taking the event; drain_events takes it, and input_
    // decides whether a button change may go through yet.
    if (SDL_WaitEventTimeout(nullptr, timeout) && drain_events() != kNothing) quiet_reads_ = 0;
    last_pump_ = Clock::now();
    present_if_due(last_pump_);
  }

  void sleep_ms(unsigned ms) override {
    // Events keep flowing while time passes, up to the first button change:
    // later ones wait in the queue until the program has read that one.
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    bool button = false;
    for (;;) {
      if (!button) button = drain_events() == kButton;
      Clock::time_point now = Clock::now();
      present_if_due(now);
      if (now >= end || !window_) break;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
      int slice = static_cast<int>(std::clamp<long long>(left, 1, 16));
      if (button || input_.held_back(now))
        SDL_Delay(static_cast<Uint32>(slice));
      else
        SDL_WaitEventTimeout(nullptr, slice);
    }
  }

 private:
  bool fail(const char* what) {
    std::fprintf(stderr, "tessaro: %s: %s\n", what, SDL_GetError());
    display_closed();
    return false;
  }

  // Takes what the window has sent and hands the program what may go now
  // (input_ stops after a button change: the program must get a read of
  // the new state before the next change). The window's own events are
  // handled at once.
  enum Drained { kNothing, kSome, kButton };
  Drained drain_events() {
    bool window_event = false;
    SDL_Event e;
    // One pump a drain (SDL_PollEvent would pump for every event): while a
    // button change is held back the program reads, and drains, thousands
    // of times.
    SDL_PumpEvents();
    while (window_ && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
      window_event |= handle(e);
    switch (input_.deliver(Clock::now(), program_input())) {
      case InputQueue::Delivered::kButton:
        return kButton;
      case InputQueue::Delivered::kSome:
        return kSome;
      case InputQueue::Delivered::kNothing:
        break;
    }
    return window_event ? kSome : kNothing;
  }

  // Input goes into input_; true for an event of the window itself.
  bool handle(const SDL_Event& e) {
    if (live_.handle(e)) return true;
    switch (e.type) {
      case SDL_QUIT:
        if (may_close()) request_quit();
        return true;
      case SDL_WINDOWEVENT:
        // With the live view's window open, closing this one sends no SDL_QUIT.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == SDL_GetWindowID(window_) &&
            may_close())
          request_quit();
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) fit_scale();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          force_present_ = true;
        return true;
      case SDL_MOUSEMOTION:
        input_.move(screen_x(e.motion.x), screen_y(e.motion.y));
        return false;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (!bit) return false;
        int buttons = input_.buttons_after();
        buttons = e.type == SDL_MOUSEBUTTONDOWN ? (buttons | bit) : (buttons & ~bit);
        input_.buttons(screen_x(e.button.x), screen_y(e.button.y), buttons);
        return false;
      }
      case SDL_KEYDOWN:
        if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT)) {
          if (!e.key.repeat) toggle_fullscreen();
          return true;
        }
        if (KeyCode k; key_from_sdl(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod, k))
          input_.key(k);
        return false;
      case SDL_TEXTINPUT:
        for (const char* p = e.text.text; *p; ++p) {
          SDL_Keymod mod = SDL_GetModState();
          if (KeyCode k; key_from_text(static_cast<unsigned char>(*p), (mod & KMOD_CTRL) != 0,
                                       (mod & KMOD_LALT) != 0, k))
            input_.key(k);
        }
        return false;
      case SDL_MOUSEWHEEL: {
        int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (notches != 0)
          input_.request({WindowRequest::Kind::kWheel, notches, (SDL_GetModState() & KMOD_CTRL) != 0, {}});
        return false;
      }
      case SDL_DROPFILE:
        if (e.drop.file) {
          input_.request({WindowRequest::Kind::kDrop, 0, false, e.drop.file});
          SDL_free(e.drop.file);
        }
        return false;
      default:
        return true;
    }
  }

  // The close button ends the program as the quit question's Y does; while
  // the picture has changes not saved it asks first.
  bool may_close() {
    if (!window_title_marks_changes()) return true;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Go back"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Quit"},
    };
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_WARNING,
                                 window_,
                                 "Tessaro",
                                 "The picture has changes that are not saved. Quit anyway?",
                                 2,
                                 buttons,
                                 nullptr};
    int answer = 0;
    // A box that cannot be shown does not keep the window from closing.
    if (SDL_ShowMessageBox(&box, &answer) != 0) return true;
    force_present_ = true;
    return answer == 1;
  }

  // Event coordinates are already in the logical 640x480 space; the
  // letterbox bars lie outside it.
  static int screen_x(int x) { return std::clamp(x, 0, geometry::kScreenWidth - 1); }
  static int screen_y(int y) { return std::clamp(y, 0, geometry::kScreenHeight - 1); }

  void toggle_fullscreen() {
    if (own_fullscreen_ || !window_manager_present(window_)) {
      toggle_own_fullscreen();
    } else {
      bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    fit_scale();
    force_present_ = true;
  }

  // Full screen without a window manager, which SDL's own needs: the window
  // itself, without its frame, over the whole display, and back.
  void toggle_own_fullscreen() {
    if (own_fullscreen_) {
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
      SDL_SetWindowBordered(window_, SDL_TRUE);
      own_fullscreen_ = false;
      return;
    }
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_RaiseWindow(window_);
    own_fullscreen_ = true;
  }

  // Whole multiples of the screen where the window holds one; below
  // 640x480 the screen is scaled down to fit, so all of it stays in reach.
  void fit_scale() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
    SDL_RenderSetIntegerScale(
        renderer_, w >= geometry::kScreenWidth && h >= geometry::kScreenHeight ? SDL_TRUE : SDL_FALSE);
  }

  bool frame_changed() const {
    return force_present_ || frame_generation() != shown_generation_ ||
           pointer_generation() != shown_pointer_ || live_.pending();
  }

  void present_if_due(Clock::time_point now) {
    if (window_ && window_title_generation() != shown_title_) {
      shown_title_ = window_title_generation();
      SDL_SetWindowTitle(window_, window_title().c_str());
    }
    if (window_ && frame_changed() && now - last_present_ >= kPresentInterval) present();
    if (window_) live_.update(window_);
  }

  void present() {
    shown_generation_ = frame_generation();
    shown_pointer_ = pointer_generation();
    force_present_ = false;
    last_present_ = Clock::now();
    std::copy_n(frame_pixels(), frame_.size(), frame_.begin());
    composite_pointer(pointer(), frame_.data());
    present_indices(renderer_, texture_, frame_.data());
  }

  SDL_Window* window_ = nullptr;
  SdlLiveWindow live_;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  InputQueue input_;
  bool own_fullscreen_ = false;
  SDL_Rect windowed_{};  // the window before our own full screen
  bool force_present_ = false;
  std::uint64_t shown_generation_ = 0, shown_pointer_ = 0;
  long quiet_reads_ = 0;
  std::uint64_t shown_title_ = 0;
  Clock::time_point last_pump_{}, last_present_{};
  std::vector<std::uint8_t> frame_ =
      std::vector<std::uint8_t>(geometry::kScreenWidth * geometry::kScreenHeight);
};

}  // namespace

Backend* make_sdl_backend() {
  static SdlBackend backend;
  return &backend;
}

}  // namespace host
