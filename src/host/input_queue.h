// The input a backend has received and the program has not yet seen:
// pointer moves, button changes, keys and window requests, handed over in
// the order they came under two rules that every backend keeps.
//
// - Button holds: a button change goes through only once the previous one
//   has been in force for kMinButtonHold and for kMinButtonReads of the
//   program's reads. A quick click, a touchpad tap or a tap of a finger
//   brings press and release together, and the release would otherwise
//   come before the loop that follows the press (an icon's) runs.
// - A press where it happened: a button change away from where the program
//   sees the pointer first moves the pointer there, then waits until the
//   program has read that position kMinMoveReads times. A move and a press
//   in the same instant would otherwise reach the program together, and a
//   loop that chose what to do from the pointer before (the main loop's
//   drawing area or toolbar) would take the press for where the pointer
//   was.
//
// Everything behind a change that waits waits with it, so the program sees
// the input in the order it came. Time is passed in, so the rules are
// tested without a clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

#include "host/keys.h"
#include "host/window_requests.h"

namespace host {

// Where delivered input goes.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void move(int x, int y) = 0;
  virtual void buttons(int buttons) = 0;  // bits: 1 left, 2 right
  virtual void key(const KeyCode& key) = 0;
  virtual void request(WindowRequest request) = 0;
};

// The program's own: the mouse driver, the key buffer, the window requests.
InputSink& program_input();

class InputQueue {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr Clock::duration kMinButtonHold = std::chrono::milliseconds(30);
  static constexpr long kMinButtonReads = 2000;
  static constexpr long kMinMoveReads = 64;
  // Beyond this many waiting events keys and requests are dropped, as the
  // key buffer drops keys when full, and a move takes the place of a move
  // queued last; button changes, and the position after each, are kept.
  static constexpr std::size_t kMaxEvents = 4096;

  // What arrived, in screen pixels. `buttons` are the bits after the
  // change, which happened at (x, y).
  void move(int x, int y);
  void buttons(int x, int y, int buttons);
  void key(const KeyCode& key);
  void request(WindowRequest request);

  // The program read its input once (every poll).
  void read();

  enum class Delivered { kNothing, kSome, kButton };
  // Hands over what may go now, up to and including one button change:
  // the program must read the new state before the next change.
  Delivered deliver(Clock::time_point now, InputSink& sink);

  // The next event is a button change that may not go yet ...
  bool held_back(Clock::time_point now) const;
  // ... and the program has read often enough: only time is missing, for
  // hold_left(now) more.
  bool reads_done() const;
  Clock::duration hold_left(Clock::time_point now) const;

  bool empty() const { return events_.empty(); }
  // The buttons once everything queued has been delivered.
  int buttons_after() const { return buttons_after_; }

 private:
  struct Event {
    enum class Kind { kMove, kButtons, kKey, kRequest } kind = Kind::kMove;
    int x = 0, y = 0, buttons = 0;
    KeyCode key{};
    WindowRequest request{};
  };

  bool full() const { return events_.size() >= kMaxEvents; }
  bool hold_passed(Clock::time_point now) const;

  std::deque<Event> events_;
  int buttons_after_ = 0;
  int seen_x_ = -1, seen_y_ = -1;  // the position last delivered
  bool changed_ = false;           // a button change has been delivered
  Clock::time_point last_button_{};
  long reads_since_button_ = kMinButtonReads;
  long reads_since_move_ = kMinMoveReads;
};

}  // namespace host
