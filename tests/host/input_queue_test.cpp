// The rules under which the backends hand input to the program: the order
// it came in, a button change where it happened, and button holds.
#include "host/input_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::InputQueue;
using Delivered = InputQueue::Delivered;
using std::chrono::milliseconds;

// Records what the program would have been given.
class Record : public host::InputSink {
 public:
  void move(int x, int y) override { seen.push_back("move " + std::to_string(x) + " " + std::to_string(y)); }
  void buttons(int buttons) override { seen.push_back("buttons " + std::to_string(buttons)); }
  void key(const host::KeyCode& key) override { seen.push_back("key " + std::to_string(key.code)); }
  void request(host::WindowRequest request) override {
    seen.push_back(request.kind == host::WindowRequest::Kind::kWheel
                       ? "wheel " + std::to_string(request.notches)
                       : "drop " + request.path);
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(seen);
    return out;
  }
  std::vector<std::string> seen;
};

using Seen = std::vector<std::string>;

class InputQueueTest : public ::testing::Test {
 protected:
  // Far from the clock's start, so that no hold seems to be under way.
  InputQueue::Clock::time_point now = InputQueue::Clock::time_point{} + std::chrono::hours(1);

  void reads(long n) {
    for (long i = 0; i < n; ++i) q.read();
  }
  Delivered deliver() { return q.deliver(now, sink); }
  // A button change delivered and then left in force as long as the rules ask.
  void settled_change(int x, int y, int buttons) {
    q.buttons(x, y, buttons);
    deliver();
    reads(InputQueue::kMinMoveReads);
    ASSERT_EQ(deliver(), Delivered::kButton);
    reads(InputQueue::kMinButtonReads);
    now += InputQueue::kMinButtonHold;
    sink.take();
  }

  InputQueue q;
  Record sink;
};

TEST_F(InputQueueTest, MovesKeysAndRequestsGoInTheOrderTheyCame) {
  q.move(10, 20);
  q.key({27, false, false});
  q.request({host::WindowRequest::Kind::kWheel, -2, false, {}});
  q.move(11, 21);
  q.request({host::WindowRequest::Kind::kDrop, 0, false, "/tmp/a.tga"});
  q.key({'y', false, false});
  EXPECT_EQ(deliver(), Delivered::kSome);
  EXPECT_EQ(sink.take(),
            (Seen{"move 10 20", "key 27", "wheel -2", "move 11 21", "drop /tmp/a.tga", "key 121"}));
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(deliver(), Delivered::kNothing);
}

TEST_F(InputQueueTest, APressAwayFromThePointerFirstMovesItThere) {
  q.move(300, 300);
  deliver();
  reads(1000);
  sink.take();
  // A press on an icon with no move before it: the program must see the
  // pointer on the icon before it sees the press.
  q.buttons(15, 15, 1);
  q.key({'n', false, false});
  EXPECT_EQ(deliver(), Delivered::kNothing);
  EXPECT_EQ(sink.take(), Seen{"move 15 15"});
  EXPECT_TRUE(q.held_back(now));
  reads(InputQueue::kMinMoveReads - 1);
  EXPECT_EQ(deliver(), Delivered::kNothing);
  EXPECT_TRUE(sink.take().empty()) << "the press came before the program read the new position often enough";
  q.read();
  EXPECT_FALSE(q.held_back(now));
  EXPECT_EQ(deliver(), Delivered::kButton);
  EXPECT_EQ(sink.take(), Seen{"buttons 1"});
  // What came after the press waited behind it.
  EXPECT_EQ(deliver(), Delivered::kSome);
  EXPECT_EQ(sink.take(), Seen{"key 110"});
}

TEST_F(InputQueueTest, APressJustAfterAMoveThereWaitsForThatMoveToBeRead) {
  q.move(40, 50);
  q.buttons(40, 50, 1);
  EXPECT_EQ(deliver(), Delivered::kSome);
  EXPECT_EQ(sink.take(), Seen{"move 40 50"});
  reads(InputQueue::kMinMoveReads - 1);
  EXPECT_EQ(deliver(), Delivered::kNothing);
  q.read();
  EXPECT_EQ(deliver(), Delivered::kButton);
  EXPECT_EQ(sink.take(), Seen{"buttons 1"});
}

TEST_F(InputQueueTest, AQuickReleaseWaitsUntilThePressWasReadLongEnough) {
  settled_change(100, 100, 0);
  q.buttons(100, 100, 1);
  q.buttons(100, 100, 0);
  q.move(120, 100);
  EXPECT_EQ(deliver(), Delivered::kButton);
  EXPECT_EQ(sink.take(), Seen{"buttons 1"}) << "one change at a time";
  // Time alone is not enough: the program must have read the press.
  now += milliseconds(500);
  reads(InputQueue::kMinButtonReads - 1);
  EXPECT_EQ(deliver(), Delivered::kNothing);
  EXPECT_FALSE(q.reads_done());
  q.read();
  EXPECT_TRUE(q.reads_done());
  EXPECT_EQ(deliver(), Delivered::kButton);
  EXPECT_EQ(sink.take(), Seen{"buttons 0"});
  EXPECT_EQ(deliver(), Delivered::kSome);
  EXPECT_EQ(sink.take(), Seen{"move 120 100"});
}

TEST_F(InputQueueTest, ReadsAloneAreNotEnoughEither) {
  settled_change(100, 100, 1);
  q.buttons(100, 100, 0);
  EXPECT_EQ(deliver(), Delivered::kButton);
  q.buttons(100, 100, 1);
  reads(InputQueue::kMinButtonReads * 10);
  now += milliseconds(10);
  EXPECT_TRUE(q.held_back(now));
  EXPECT_TRUE(q.reads_done());
  EXPECT_EQ(q.hold_left(now), InputQueue::kMinButtonHold - milliseconds(10));
  EXPECT_EQ(deliver(), Delivered::kNothing);
  now += InputQueue::kMinButtonHold - milliseconds(10);
  EXPECT_EQ(q.hold_left(now), InputQueue::Clock::duration::zero());
  EXPECT_EQ(deliver(), Delivered::kButton);
  EXPECT_EQ(sink.take(), (Seen{"buttons 0", "buttons 1"}));
}

TEST_F(InputQueueTest, TheFirstPressWaitsForNoEarlierOne) {
  q.buttons(5, 6, 2);
  EXPECT_EQ(deliver(), Delivered::kNothing);
  reads(InputQueue::kMinMoveReads);
  EXPECT_EQ(deliver(), Delivered::kButton);
  EXPECT_EQ(sink.take(), (Seen{"move 5 6", "buttons 2"}));
}

TEST_F(InputQueueTest, KnowsTheButtonsOnceTheQueueIsThrough) {
  EXPECT_EQ(q.buttons_after(), 0);
  q.buttons(1, 1, 1);
  q.buttons(1, 1, 3);
  EXPECT_EQ(q.buttons_after(), 3);
  q.buttons(1, 1, 2);
  EXPECT_EQ(q.buttons_after(), 2);
}

TEST_F(InputQueueTest, StaysBoundedAndKeepsEveryButtonChange) {
  q.buttons(0, 0, 1);  // held: nothing behind it goes
  for (int i = 0; i < 3 * static_cast<int>(InputQueue::kMaxEvents); ++i) {
    q.move(i % 640, 7);
    q.key({'a', false, false});
  }
  q.buttons(9, 9, 0);
  q.move(1, 2);
  // The program reads on and time passes until all of it went through.
  for (int i = 0; i < 10 && !q.empty(); ++i) {
    deliver();
    reads(InputQueue::kMinButtonReads);
    now += InputQueue::kMinButtonHold;
  }
  const Seen seen = sink.take();
  EXPECT_LE(seen.size(), InputQueue::kMaxEvents + 4);
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], "move 0 0");
  EXPECT_EQ(seen[1], "buttons 1");
  EXPECT_EQ(seen[seen.size() - 3], "move 9 9");
  EXPECT_EQ(seen[seen.size() - 2], "buttons 0");
  EXPECT_EQ(seen.back(), "move 1 2");
  EXPECT_TRUE(q.empty());
}

}  // namespace
