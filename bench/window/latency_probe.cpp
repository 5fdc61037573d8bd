// The measuring end of bench/window_latency.sh: clicks into the window with
// faked X input and watches a rectangle of the screen, read back from the X
// server, for the program's answer. Steps come on standard input, one a line
// (coordinates are window pixels):
//   move X Y                                   pointer there, then 200 ms rest
//   tap X Y BUTTON                             an untimed click (80 ms), 300 ms rest
//   click LABEL FROM X Y BUTTON RX RY RW RH    a timed click (press, 80 ms, release)
//   burst LABEL N X Y DX DY BUTTON DOWN UP RX RY RW RH
//                                              N clicks (DOWN ms pressed, UP ms
//                                              apart) at X + i*DX, Y + i*DY, timed
//                                              from the last release
// A timed step prints "LABEL MS": the time from the press or the release
// (FROM) to the last change of the rectangle after it, once it has been still
// for 1.5 s; "LABEL none" when nothing changed within 4 s.
//   latency_probe DISPLAY WINDOW < steps
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "x_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kStill = 1500ms;   // unchanged this long: the answer is complete
constexpr auto kGiveUp = 4000ms;  // no change at all this long after the reference
constexpr auto kGrabEvery = 200us;

struct Rect {
  int x, y, w, h;
};

class Probe {
 public:
  Probe(xclient::Connection& x, int ox, int oy) : x_(x), ox_(ox), oy_(oy) {}

  void move(int x, int y) {
    x_.move_to(ox_ + x, oy_ + y);
    std::this_thread::sleep_for(200ms);
  }

  void tap(int x, int y, int button) {
    x_.move_to(ox_ + x, oy_ + y);
    std::this_thread::sleep_for(100ms);
    x_.button(button, true);
    std::this_thread::sleep_for(80ms);
    x_.button(button, false);
    std::this_thread::sleep_for(300ms);
  }

  // Clicks at the points one after the other while watching `r`; returns
  // the milliseconds from the reference event (the press or release of the
  // last click) to the last change after it, or a negative number.
  double clicks(int n, int x, int y, int dx, int dy, int button, int down_ms, int up_ms, bool from_release,
                Rect r, bool& changed) {
    x_.move_to(ox_ + x, oy_ + y);
    std::this_thread::sleep_for(200ms);
    xclient::Picture last = grab(r);
    Clock::time_point reference{}, last_change{};
    changed = false;
    for (int i = 0; i < n; ++i) {
      if (i > 0) {
        x_.move_to(ox_ + x + i * dx, oy_ + y + i * dy);
        watch(r, last, Clock::now() + std::chrono::milliseconds(up_ms), last_change);
      }
      Clock::time_point press = Clock::now();
      x_.button(button, true);
      watch(r, last, press + std::chrono::milliseconds(down_ms), last_change);
      Clock::time_point release = Clock::now();
      x_.button(button, false);
      reference = from_release ? release : press;
    }
    // Only changes after the reference count.
    for (;;) {
      Clock::time_point now = Clock::now();
      bool seen = last_change > reference;
      if (seen && now - last_change > kStill) break;
      if (!seen && now - reference > kGiveUp) break;
      watch(r, last, now + 1ms, last_change);
    }
    if (last_change <= reference) {
      // A reaction before the reference (a change at the press, when the
      // release is the reference) shows as nothing after it.
      return -1;
    }
    changed = true;
    return std::chrono::duration<double, std::milli>(last_change - reference).count();
  }

 private:
  xclient::Picture grab(const Rect& r) { return x_.grab(ox_ + r.x, oy_ + r.y, r.w, r.h); }

  // Grabs until `until`, noting when the picture last changed.
  void watch(const Rect& r, xclient::Picture& last, Clock::time_point until, Clock::time_point& last_change) {
    do {
      xclient::Picture now = grab(r);
      if (!(now == last)) {
        last_change = Clock::now();
        last = std::move(now);
      }
      std::this_thread::sleep_for(kGrabEvery);
    } while (Clock::now() < until);
  }

  xclient::Connection& x_;
  int ox_, oy_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: latency_probe DISPLAY WINDOW < steps\n");
    return 2;
  }
  xclient::Connection x(argv[1]);
  int ox = 0, oy = 0;
  if (!x.ok() || !x.can_fake_input() || !x.window_origin(argv[2], ox, oy)) {
    std::fprintf(stderr, "latency_probe: cannot reach the window %s on %s (or fake input there)\n", argv[2],
                 argv[1]);
    return 2;
  }
  Probe probe(x, ox, oy);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string step, label, from;
    in >> step;
    int px = 0, py = 0, button = 1, n = 1, dx = 0, dy = 0, down = 80, up = 0;
    Rect r{};
    if (step.empty() || step[0] == '#') continue;
    if (step == "move" && in >> px >> py) {
      probe.move(px, py);
    } else if (step == "tap" && in >> px >> py >> button) {
      probe.tap(px, py, button);
    } else if ((step == "click" && in >> label >> from >> px >> py >> button >> r.x >> r.y >> r.w >> r.h) ||
               (step == "burst" && in >> label >> n >> px >> py >> dx >> dy >> button >> down >> up >> r.x >>
                                       r.y >> r.w >> r.h)) {
      if (step == "burst") from = "release";
      bool changed = false;
      double ms = probe.clicks(n, px, py, dx, dy, button, down, up, from == "release", r, changed);
      if (changed)
        std::printf("%s %.2f\n", label.c_str(), ms);
      else
        std::printf("%s none\n", label.c_str());
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "latency_probe: bad step: %s\n", line.c_str());
      return 2;
    }
  }
  return 0;
}
