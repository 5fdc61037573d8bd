// A host backend that plays a test's scripted input: one step each time the
// program has polled `settle` times in a row while waiting, i.e. once it
// really spins on its input, the way a person's next movement comes long
// after the program caught up. When the steps are used up and the program
// keeps waiting, the run is broken off with std::runtime_error instead of
// hanging the test.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "host/host.h"
#include "support/device.h"

namespace support {

class StepBackend : public host::Backend {
 public:
  // `patience`: rounds of `settle` waiting polls without a step left before
  // the program counts as hanging.
  explicit StepBackend(int settle = 1, long patience = 100000) : settle_(settle), patience_(patience) {}

  void poll(bool waiting) override;
  void sleep_ms(unsigned ms) override;

  void add(std::function<void()> step) { steps.push_back(std::move(step)); }
  // A step that keeps the screen as it is then, in `shots`.
  void add_shot() {
    add([this] { shots.push_back(snapshot()); });
  }
  bool used_up() const { return steps.empty(); }
  // Drops the steps not yet taken.
  void clear() {
    steps.clear();
    starved_ = 0;
  }

  std::deque<std::function<void()>> steps;  // the next step first
  std::vector<Pixels> shots;                // screens kept by shot steps
  std::function<void()> on_sleep;           // runs whenever the program pauses

 private:
  int settle_;
  long patience_;
  int still_ = 0;     // waiting polls in a row
  long starved_ = 0;  // rounds with no step left
};

}  // namespace support
