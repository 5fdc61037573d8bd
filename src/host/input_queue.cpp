/*
 * Queues what a backend receives and replays it in order into a sink, holding a button change at
 * the front until the program has read its input often enough. Arrivals append events, read()
 * advances two counters, and deliver() tests those counters and the caller's time before it lets a
 * button change go. A change that must wait blocks everything queued behind it.
 */
#include "host/input_queue.h"

#include <utility>

#include "host/mouse_driver.h"

namespace host {

namespace {

class ProgramInput : public InputSink {
 public:
  void move(int x, int y) override { mouse_move_to(x, y); }
  void buttons(int buttons) override { mouse_set_buttons(buttons); }
  void key(const KeyCode& key) override { push_key(key); }
  void request(WindowRequest request) override { post_window_request(std::move(request)); }
};

}  // namespace

InputSink& program_input() {
  static ProgramInput input;
  return input;
}

void InputQueue::move(int x, int y) {
  if (full() && events_.back().kind == Event::Kind::kMove) {
    events_.back().x = x;
    events_.back().y = y;
    return;
  }
  // A full queue still takes one move after a button change, so the position that follows it is
  // kept; behind a key or request the move is dropped.
  if (full() && events_.back().kind != Event::Kind::kButtons) return;
  Event e;
  e.kind = Event::Kind::kMove;
  e.x = x;
  e.y = y;
  events_.push_back(std::move(e));
}

void InputQueue::buttons(int x, int y, int buttons) {
  Event e;
  e.kind = Event::Kind::kButtons;
  e.x = x;
  e.y = y;
  e.buttons = buttons;
  // Not checked against full(): a lost release would leave the button down for the program.
  events_.push_back(std::move(e));
  buttons_after_ = buttons;
}

void InputQueue::key(const KeyCode& key) {
  if (full()) return;
  Event e;
  e.kind = Event::Kind::kKey;
  e.key = key;
  events_.push_back(std::move(e));
}

void InputQueue::request(WindowRequest request) {
  if (full()) return;
  Event e;
  e.kind = Event::Kind::kRequest;
  e.request = std::move(request);
  events_.push_back(std::move(e));
}

void InputQueue::read() {
  ++reads_since_button_;
  ++reads_since_move_;
}

bool InputQueue::hold_passed(Clock::time_point now) const {
  // Both limits must pass: 2000 reads within 20 ms still hold the change for another 10 ms.
  return !changed_ || (reads_since_button_ >= kMinButtonReads && now - last_button_ >= kMinButtonHold);
}

InputQueue::Delivered InputQueue::deliver(Clock::time_point now, InputSink& sink) {
  Delivered got = Delivered::kNothing;
  while (!events_.empty()) {
    Event& e = events_.front();
    if (e.kind == Event::Kind::kButtons) {
      if (!hold_passed(now)) break;
      // The pointer goes where the change happened first; that move alone
      // is not input delivered (the change is still to come).
      if (e.x != seen_x_ || e.y != seen_y_) {
        seen_x_ = e.x;
        seen_y_ = e.y;
        reads_since_move_ = 0;
        sink.move(e.x, e.y);
      }
      // With the pointer seen at (10, 10), a press at (50, 60) first sends the move and stops
      // here; the press can follow once read() has run 64 times.
      if (reads_since_move_ < kMinMoveReads) break;
      sink.buttons(e.buttons);
      events_.pop_front();
      changed_ = true;
      last_button_ = now;
      reads_since_button_ = 0;
      return Delivered::kButton;
    }
    // Moved out first because pop_front() destroys the element that e refers to.
    Event taken = std::move(e);
    events_.pop_front();
    got = Delivered::kSome;
    switch (taken.kind) {
      case Event::Kind::kMove:
        // A repeat of the same position does not restart the count.
        if (taken.x != seen_x_ || taken.y != seen_y_) reads_since_move_ = 0;
        seen_x_ = taken.x;
        seen_y_ = taken.y;
        sink.move(taken.x, taken.y);
        break;
      case Event::Kind::kKey:
        sink.key(taken.key);
        break;
      case Event::Kind::kRequest:
        sink.request(std::move(taken.request));
        break;
      case Event::Kind::kButtons:
        break;
    }
  }
  return got;
}

bool InputQueue::held_back(Clock::time_point now) const {
  if (events_.empty() || events_.front().kind != Event::Kind::kButtons) return false;
  const Event& e = events_.front();
  return !hold_passed(now) || e.x != seen_x_ || e.y != seen_y_ || reads_since_move_ < kMinMoveReads;
}

bool InputQueue::reads_done() const {
  return (!changed_ || reads_since_button_ >= kMinButtonReads) && reads_since_move_ >= kMinMoveReads;
}

InputQueue::Clock::duration InputQueue::hold_left(Clock::time_point now) const {
  if (!changed_ || now - last_button_ >= kMinButtonHold) return Clock::duration::zero();
  return last_button_ + kMinButtonHold - now;
}

}  // namespace host
