// The headless runner: takes one script action each time the program has
// been waiting for input a while (kScriptSettleReads reads since the last
// action with nothing drawn since the read before), so a run is the same on
// every machine and never sleeps in real time.
#include "host/script_backend.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "host/host_internal.h"
#include "host/keys.h"
#include "host/live_view.h"
#include "host/mouse_driver.h"
#include "host/png_writer.h"
#include "host/script.h"
#include "host/window_requests.h"

namespace host {

namespace {

class ScriptBackend : public Backend {
 public:
  explicit ScriptBackend(std::vector<script::Action> actions) : actions_(std::move(actions)) {
    const char* trace = std::getenv("TESSARO_SCRIPT_TRACE");
    trace_ = trace && *trace && std::string(trace) != "0";
    start_countdown();
  }

  void poll(bool waiting) override {
    if (counting_) {
      if (--countdown_ > 0) return;
      counting_ = false;
      if (next_ >= actions_.size()) return;  // nothing left: back to the step rule
    } else if (!waiting) {
      // A program that draws on every read would never take a step: after
      // this many busy reads it counts as waiting.
      if (++busy_reads_ < kBusyReadLimit) return;
    } else if (++idle_reads_ < kScriptSettleReads) {
      return;
    }
    busy_reads_ = 0;
    idle_reads_ = 0;
    if (next_ >= actions_.size()) {
      // Keys still in the buffer are input the program has yet to read.
      if (key_waiting() && ++reads_with_keys_ < kUnreadKeyLimit) return;
      abort_run("script ended while the program waits for input");
    }
    const script::Action& a = actions_[next_];
    if (a.op == script::Op::Wait) {
      // The N waits of one line are counted down in place.
      if (waits_left_ == 0) waits_left_ = a.a;
      if (--waits_left_ > 0) return;
    }
    ++next_;
    take(a);
    start_countdown();
  }

  void sleep_ms(unsigned) override {}  // the virtual clock is advanced by the caller

 private:
  static constexpr long kBusyReadLimit = 200000;
  // Settled waits with keys still unread before a used-up script ends.
  static constexpr long kUnreadKeyLimit = 1000;

  void start_countdown() {
    if (next_ < actions_.size() && actions_[next_].op == script::Op::Busy) {
      countdown_ = actions_[next_++].a;
      counting_ = true;
    }
  }

  void take(const script::Action& a) {
    if (trace_) {
      static const char* const kNames[] = {"move", "press", "release", "key",  "shot", "busy",
                                           "wait", "await", "wheel",   "drop", "title"};
      std::fprintf(stderr, "script line %d: %s %d %d %s\n", a.line, kNames[static_cast<int>(a.op)], a.a, a.b,
                   a.text.c_str());
    }
    switch (a.op) {
      case script::Op::Move:
        mouse_move_to(a.a, a.b);
        break;
      case script::Op::Press:
        buttons_ |= a.a;
        mouse_set_buttons(buttons_);
        break;
      case script::Op::Release:
        buttons_ &= ~a.a;
        mouse_set_buttons(buttons_);
        break;
      case script::Op::Key:
        push_key(KeyCode{a.a & 0xFF, (a.b & 1) != 0, (a.b & 2) != 0});
        break;
      case script::Op::Shot: {
        const base::Result<> written = a.a == 1 ? write_live_png(a.text) : write_screen_png(a.text);
        if (!written) {
          std::string why =
              "script line " + std::to_string(a.line) + ": cannot write " + written.error().message();
          abort_run(why.c_str());
        }
        break;
      }
      case script::Op::Await:
        await_file(a);
        break;
      case script::Op::Wheel:
        post_window_request({WindowRequest::Kind::kWheel, a.a, a.b != 0, {}});
        break;
      case script::Op::Drop:
        post_window_request({WindowRequest::Kind::kDrop, 0, false, a.text});
        break;
      case script::Op::Title: {
        std::ofstream out(a.text, std::ios::binary);
        out << window_title() << "\n";
        if (!out.flush()) {
          std::string why = "script line " + std::to_string(a.line) + ": cannot write " + a.text;
          abort_run(why.c_str());
        }
        break;
      }
      case script::Op::Busy:  // consumed by start_countdown
      case script::Op::Wait:
        break;
    }
  }

  // The live view is computed here, without a window.
  static base::Result<> write_live_png(const std::string& path) {
    std::vector<std::uint8_t> live(geometry::kScreenWidth * geometry::kScreenHeight);
    if (!live_view_open() || !render_live_view(live.data()))
      return base::Error(path + ": the live view is not open (F2 opens it)");
    return write_palette_png(path, live.data(), geometry::kScreenWidth, geometry::kScreenHeight,
                             frame_colors());
  }

  // The one step that takes real time: it lets a test hold the program at
  // a known point (two programs in one directory, a signal at a known
  // moment). A signal that arrives meanwhile is acted on as at any read.
  static void await_file(const script::Action& a) {
    constexpr int kLimitMs = 120000;
    for (int waited = 0; access(a.text.c_str(), F_OK) != 0; waited += 2) {
      if (take_quit_signal()) request_quit();
      if (waited >= kLimitMs) {
        std::string why = "script line " + std::to_string(a.line) + ": " + a.text + " did not appear";
        abort_run(why.c_str());
      }
      usleep(2000);
    }
  }

  std::vector<script::Action> actions_;
  std::size_t next_ = 0;
  bool counting_ = false;
  long countdown_ = 0;
  long busy_reads_ = 0;
  long idle_reads_ = 0;
  int buttons_ = 0;
  bool trace_ = false;
  long reads_with_keys_ = 0;
  int waits_left_ = 0;  // of the current wait line
};

}  // namespace

base::Result<std::unique_ptr<Backend>> make_script_backend_from_text(const std::string& text,
                                                                     const std::string& name) {
  script::Parsed parsed = script::parse(text, name);
  if (!parsed.error.empty()) return base::Error(parsed.error);
  return std::unique_ptr<Backend>(new ScriptBackend(std::move(parsed.actions)));
}

Backend* make_script_backend(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "tessaro: cannot read the script %s\n", path);
    std::exit(2);
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto backend = make_script_backend_from_text(text, path);
  if (!backend) {
    std::fprintf(stderr, "tessaro: %s\n", backend.error().message().c_str());
    std::exit(2);
  }
  return std::move(backend).value().release();
}

}  // namespace host
