// Events arrive from the browser only while the program has handed it a
// turn. A busy program hands one over once a frame (a message to itself,
// which the browser answers at once); a program that has settled on
// waiting for input sleeps until an event arrives or a while passes, so an
// idle tab costs next to nothing.
#include "web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "geometry/geometry.h"
#include "host/frame.h"
#include "host/input_queue.h"
#include "host/keys.h"
#include "host/live_view.h"
#include "host/mouse_driver.h"
#include "host/web_keymap.h"
#include "host/window_requests.h"

// ---- the JavaScript side (Asyncify suspends the program in these)

// A turn for the browser that ends as soon as it has handled what is queued.
EM_JS(void, web_yield, (), {
  Asyncify.handleSleep(function(wakeUp) {
    if (!Module.tessaroChannel) {
      var channel = new MessageChannel();
      channel.port1.onmessage = function() {
        var w = Module.tessaroYieldWake;
        Module.tessaroYieldWake = null;
        if (w) w();
      };
      Module.tessaroChannel = channel;
    }
    Module.tessaroYieldWake = wakeUp;
    Module.tessaroChannel.port2.postMessage(0);
  });
});

// Sleeps `ms` milliseconds; when `wakeable`, an input event ends it early.
// The wake-up runs once the event handler has returned, never inside it.
EM_JS(void, web_wait, (int ms, int wakeable), {
  Asyncify.handleSleep(function(wakeUp) {
    var done = false;
    var timer = 0;
    var finish = function() {
      if (done) return;
      done = true;
      clearTimeout(timer);
      Module.tessaroWake = null;
      wakeUp();
    };
    timer = setTimeout(finish, ms);
    if (wakeable) Module.tessaroWake = function() {
        Promise.resolve().then(finish);
      };
  });
});

EM_JS(void, web_wake, (), {
  if (Module.tessaroWake) Module.tessaroWake();
});

EM_JS(void, web_put_frame, (const std::uint8_t* rgba), {
  var canvas = document.getElementById('screen');
  if (!canvas) return;
  if (!Module.tessaroContext) Module.tessaroContext = canvas.getContext('2d', {alpha : false});
  var data = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4);
  Module.tessaroContext.putImageData(new ImageData(data, 640, 480), 0, 0);
});

// The live view: whether the page has room for it beside the screen, and
// its picture (shown by the page, which also hides it).
EM_JS(int, web_live_wanted, (), { return Module.liveWanted ? 1 : 0; });

EM_JS(void, web_put_live, (const std::uint8_t* rgba), {
  var canvas = document.getElementById('live');
  if (!canvas) return;
  var data = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4);
  canvas.getContext('2d', {alpha : false}).putImageData(new ImageData(data, 640, 480), 0, 0);
  if (Module.showLive) Module.showLive(true);
});

EM_JS(void, web_hide_live, (), {
  if (Module.showLive) Module.showLive(false);
});

// The screen pixel under a point of the page, clamped to the screen, as
// x * 65536 + y; -1 when the point is off the canvas and `clamp` is 0.
EM_JS(int, web_screen_point, (double client_x, double client_y, int clamp), {
  var canvas = document.getElementById('screen');
  if (!canvas) return -1;
  var r = canvas.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0) return -1;
  var x = Math.floor((client_x - r.left) * 640 / r.width);
  var y = Math.floor((client_y - r.top) * 480 / r.height);
  var inside = x >= 0 && x < 640 && y >= 0 && y < 480;
  if (!inside && !clamp) return -1;
  x = Math.min(Math.max(x, 0), 639);
  y = Math.min(Math.max(y, 0), 479);
  return x * 65536 + y;
});

// Fingers on the screen, each changed point handed to tessaro_web_touch
// (phase 0 down, 1 moved, 2 up or cancelled), with the button a first
// finger is: the left one, or the right one when the page says so
// (Module.takeTouchButton). The page's style keeps the browser from
// scrolling or zooming under a finger (touch-action); an event is
// cancelled, so that no mouse events follow a tap, only where the browser
// lets it be, which it otherwise reports as an error.
EM_JS(void, web_listen_touch, (), {
  var canvas = document.getElementById('screen');
  if (!canvas) return;
  var phases = {touchstart : 0, touchmove : 1, touchend : 2, touchcancel : 2};
  var handler = function(e) {
    if (e.cancelable) e.preventDefault();
    var first = e.type == 'touchstart' && e.touches.length == e.changedTouches.length;
    var button = first && Module.takeTouchButton ? Module.takeTouchButton() : 1;
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      Module._tessaro_web_touch(phases[e.type], t.identifier, t.clientX, t.clientY, button);
    }
  };
  for (var type in phases) canvas.addEventListener(type, handler, {passive : false});
});

// When the program last settled on waiting for input after some work (the
// page's tests time the program's work with it).
EM_JS(void, web_mark_settled, (), { Module.settledAt = performance.now(); });

EM_JS(void, web_set_title, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, web_toggle_fullscreen, (), {
  if (Module.toggleFullscreen) Module.toggleFullscreen();
});

namespace host {

namespace {

constexpr double kFrameMs = 16;   // a busy program hands over a turn this often
constexpr int kIdleWaitMs = 100;  // an event ends the wait at once
// Reads in a row that delivered nothing and drew nothing before the
// program counts as settled and may sleep: its loop has then seen the
// last event through, however many times a pass reads the mouse.
constexpr long kSettleReads = 256;
// The live view follows the picture at most this often while it changes.
constexpr double kLiveIntervalMs = 30;

class WebBackend : public Backend {
 public:
  bool display_opened() override {
    if (!listening_) listen();
    open_ = true;
    present();
    return true;
  }

  void display_closed() override { open_ = false; }

  void poll(bool waiting) override {
    input_.read();
    double now = emscripten_get_now();
    if (!waiting) {
      quiet_reads_ = 0;
      if (now - last_turn_ < kFrameMs) return;
      deliver();
      present_if_changed();
      take_turn();
      return;
    }
    if (deliver()) {
      quiet_reads_ = 0;
      return;
    }
    if (++quiet_reads_ < kSettleReads) return;
    present_if_changed();
    show_title();
    if (quiet_reads_ == kSettleReads) web_mark_settled();
    // Only a waiting program's picture is followed: a busy one (a
    // stereogram run) keeps the whole of its time.
    show_live();
    if (InputQueue::Clock::time_point at = InputQueue::Clock::now(); input_.held_back(at)) {
      // The program has read the button state often enough; let the rest
      // of the hold pass in the browser's hands.
      if (!input_.reads_done()) return;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(input_.hold_left(at)).count();
      wait(static_cast<int>(std::clamp<long long>(left, 1, 30)), false);
      return;
    }
    settled_ = true;
    wait(live_pending() ? static_cast<int>(kLiveIntervalMs) : kIdleWaitMs, true);
    settled_ = false;
  }

  void sleep_ms(unsigned ms) override {
    present_if_changed();
    wait(static_cast<int>(std::min(ms, 60000u)), false);
  }

  // For the page and its tests: the program waits for input with every
  // event handed over and the screen shown as it is.
  bool settled() const { return settled_ && input_.empty() && !frame_changed() && !live_pending(); }

  // A key of the page's own (its on-screen keys, its text field), by the
  // DOM's name for it: as the same key of the keyboard.
  void page_key(std::string_view name) {
    if (!open_) return;
    KeyCode c;
    if (key_from_dom(DomKey{name, {}, false, false, false, false}, c)) queue_key(c);
  }

  // A finger of the page's touch events: `phase` 0 down, 1 moved, 2 up or
  // cancelled, at a point of the page; the first finger down is `button`
  // (1 left, 2 right) until it leaves.
  void page_touch(int phase, long id, double client_x, double client_y, int button) {
    if (!open_) return;
    if (phase == 0 && touch_id_ < 0) {
      touch_id_ = id;
      touch_button_ = button == 2 ? 2 : 1;
    }
    if (id != touch_id_) return;
    int p = web_screen_point(client_x, client_y, 1);
    if (p < 0) return;
    int x = p >> 16, y = p & 0xFFFF;
    if (phase == 1) {
      if (x != last_x_ || y != last_y_) input_.move(x, y);
    } else {
      int before = input_.buttons_after();
      input_.buttons(x, y, phase == 0 ? before | touch_button_ : before & ~touch_button_);
      if (phase == 2) touch_id_ = -1;
    }
    last_x_ = x;
    last_y_ = y;
    web_wake();
  }

 private:
  void listen() {
    listening_ = true;
    emscripten_set_mousedown_callback("#screen", this, true, &WebBackend::on_mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebBackend::on_mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebBackend::on_mouse);
    emscripten_set_keydown_callback("#screen", this, true, &WebBackend::on_key);
    emscripten_set_keyup_callback("#screen", this, true, &WebBackend::on_key);
    emscripten_set_blur_callback("#screen", this, true, &WebBackend::on_blur);
    emscripten_set_wheel_callback("#screen", this, true, &WebBackend::on_wheel);
    web_listen_touch();
  }

  void take_turn() {
    web_yield();
    last_turn_ = emscripten_get_now();
  }

  void wait(int ms, bool wakeable) {
    web_wait(ms, wakeable ? 1 : 0);
    last_turn_ = emscripten_get_now();
  }

  void queue_key(const KeyCode& k) {
    input_.key(k);
    web_wake();
  }

  static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* self) {
    return static_cast<WebBackend*>(self)->mouse(type, *e) ? EM_TRUE : EM_FALSE;
  }
  static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* self) {
    return static_cast<WebBackend*>(self)->key(type, *e) ? EM_TRUE : EM_FALSE;
  }
  static EM_BOOL on_wheel(int, const EmscriptenWheelEvent* e, void* self) {
    return static_cast<WebBackend*>(self)->wheel(*e) ? EM_TRUE : EM_FALSE;
  }
  static EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* self) {
    static_cast<WebBackend*>(self)->left_alt_ = false;
    return EM_FALSE;
  }

  // True when the event is the program's (the browser then does nothing
  // more with it).
  bool mouse(int type, const EmscriptenMouseEvent& e) {
    if (!open_) return false;
    int bit = e.button == 0 ? 1 : e.button == 2 ? 2 : 0;
    // Outside the canvas only a drag that began on it is followed.
    bool ours = type == EMSCRIPTEN_EVENT_MOUSEDOWN || input_.buttons_after() != 0;
    int p = web_screen_point(static_cast<double>(e.clientX), static_cast<double>(e.clientY), ours ? 1 : 0);
    if (p < 0) return false;
    int x = p >> 16, y = p & 0xFFFF;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
      if (x == last_x_ && y == last_y_) return ours;
      last_x_ = x;
      last_y_ = y;
      input_.move(x, y);
      web_wake();
      return ours;
    }
    if (!bit) return false;
    int before = input_.buttons_after();
    int buttons = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? (before | bit) : (before & ~bit);
    if (type == EMSCRIPTEN_EVENT_MOUSEUP && buttons == before) return false;  // not pressed on us
    last_x_ = x;
    last_y_ = y;
    input_.buttons(x, y, buttons);
    web_wake();
    return true;
  }

  // Notches of the wheel, as the window posts them; a touchpad's small
  // steps add up to whole notches.
  bool wheel(const EmscriptenWheelEvent& e) {
    if (!open_) return false;
    constexpr double kPerNotch[3] = {100, 3, 1};  // pixels, lines, pages
    wheel_sum_ += -e.deltaY / kPerNotch[std::min(e.deltaMode, 2ul)];
    int notches = static_cast<int>(wheel_sum_);
    if (notches != 0) {
      wheel_sum_ -= notches;
      input_.request({WindowRequest::Kind::kWheel, notches, e.mouse.ctrlKey != 0, {}});
      web_wake();
    }
    return true;
  }

  bool key(int type, const EmscriptenKeyboardEvent& e) {
    std::string_view code = e.code;
    if (code == "AltLeft") left_alt_ = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (type != EMSCRIPTEN_EVENT_KEYDOWN || !open_) return false;
    DomKey k{e.key, code, e.ctrlKey != 0, left_alt_, e.metaKey != 0, e.shiftKey != 0};
    if (is_fullscreen_key(k, e.altKey != 0)) {
      if (!e.repeat) web_toggle_fullscreen();
      return true;
    }
    KeyCode c;
    if (!key_from_dom(k, c)) return false;
    queue_key(c);
    return true;
  }

  // Hands the program what may go now (input_ stops after a button
  // change: the program must read the new state before the next change).
  bool deliver() {
    return input_.deliver(InputQueue::Clock::now(), program_input()) != InputQueue::Delivered::kNothing;
  }

  bool frame_changed() const {
    return frame_generation() != shown_generation_ || pointer_generation() != shown_pointer_;
  }

  void present_if_changed() {
    if (open_ && frame_changed()) present();
  }

  // The live view is open in the program and the page has room for it,
  // and what it shows is older than the picture.
  bool live_pending() const {
    return live_view_open() && web_live_wanted() && frame_generation() != live_generation_;
  }

  void show_live() {
    bool wanted = live_view_open() && web_live_wanted();
    if (!wanted) {
      if (live_shown_) web_hide_live();
      live_shown_ = false;
      live_generation_ = ~std::uint64_t{0};
      return;
    }
    double now = emscripten_get_now();
    if (frame_generation() == live_generation_ || now - last_live_ < kLiveIntervalMs) return;
    live_generation_ = frame_generation();
    last_live_ = now;
    if (!render_live_view(live_.data())) return;
    fill_rgba(live_.data());
    web_put_live(reinterpret_cast<const std::uint8_t*>(rgba_.data()));
    live_shown_ = true;
  }

  // Palette indices to canvas pixels in rgba_, through the frame's colours.
  void fill_rgba(const std::uint8_t* indices) {
    std::array<std::uint32_t, 16> rgba{};  // little-endian bytes R, G, B, A
    FrameColors colors = frame_colors();
    for (int i = 0; i < 16; ++i)
      rgba[i] =
          0xFF000000u | (std::uint32_t{colors[i].b} << 16) | (std::uint32_t{colors[i].g} << 8) | colors[i].r;
    for (std::size_t i = 0; i < rgba_.size(); ++i) rgba_[i] = rgba[indices[i] & 15];
  }

  void show_title() {
    if (window_title_generation() == shown_title_) return;
    shown_title_ = window_title_generation();
    web_set_title(window_title().c_str());
  }

  void present() {
    show_title();
    shown_generation_ = frame_generation();
    shown_pointer_ = pointer_generation();
    std::copy_n(frame_pixels(), frame_.size(), frame_.begin());
    composite_pointer(pointer(), frame_.data());
    fill_rgba(frame_.data());
    web_put_frame(reinterpret_cast<const std::uint8_t*>(rgba_.data()));
  }

  bool listening_ = false;
  bool open_ = false;
  bool settled_ = false;
  bool left_alt_ = false;
  InputQueue input_;
  long touch_id_ = -1;    // the finger that is a button
  int touch_button_ = 1;  // which one
  double wheel_sum_ = 0;  // notches not yet whole
  std::uint64_t shown_title_ = 0;
  int last_x_ = -1, last_y_ = -1;
  double last_turn_ = 0;
  long quiet_reads_ = 0;
  std::uint64_t shown_generation_ = ~std::uint64_t{0}, shown_pointer_ = ~std::uint64_t{0};
  bool live_shown_ = false;
  std::uint64_t live_generation_ = ~std::uint64_t{0};
  double last_live_ = -1e9;
  std::vector<std::uint8_t> live_ =
      std::vector<std::uint8_t>(geometry::kScreenWidth * geometry::kScreenHeight);
  std::vector<std::uint8_t> frame_ =
      std::vector<std::uint8_t>(geometry::kScreenWidth * geometry::kScreenHeight);
  std::vector<std::uint32_t> rgba_ =
      std::vector<std::uint32_t>(geometry::kScreenWidth * geometry::kScreenHeight);
};

WebBackend& the_backend() {
  static WebBackend backend;
  return backend;
}

}  // namespace

Backend* make_web_backend() {
  return &the_backend();
}

}  // namespace host

// The page asks whether the program has settled on waiting for input.
extern "C" EMSCRIPTEN_KEEPALIVE int tessaro_web_settled() {
  return host::the_backend().settled() ? 1 : 0;
}

// A file the page placed in the program's folder, loaded as a file dropped
// on the window is (at the main screen, as LOAD IMAGE without a box).
extern "C" EMSCRIPTEN_KEEPALIVE void tessaro_web_drop(const char* path) {
  host::post_window_request({host::WindowRequest::Kind::kDrop, 0, false, path});
  web_wake();
}

// The page's own keys and the touch points of web_listen_touch.
extern "C" EMSCRIPTEN_KEEPALIVE void tessaro_web_key(const char* name) {
  host::the_backend().page_key(name);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tessaro_web_touch(int phase, int id, double client_x, double client_y,
                                                       int button) {
  host::the_backend().page_touch(phase, id, client_x, client_y, button);
}

// Where the program's pointer is drawn, for tests that read the canvas:
// visible, then the top-left corner of its 16 x 16 box.
extern "C" EMSCRIPTEN_KEEPALIVE int tessaro_web_pointer_box(int* x, int* y) {
  host::PointerView v = host::pointer();
  *x = v.x - v.hot_x;
  *y = v.y - v.hot_y;
  return v.visible ? 1 : 0;
}
