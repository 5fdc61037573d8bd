/*
 * Counts waiting polls in a row and runs the front step when the count reaches settle_; a poll
 * that is not waiting starts the count again.
 */
#include "support/step_backend.h"

#include <stdexcept>
#include <utility>

namespace support {

void StepBackend::poll(bool waiting) {
  if (!waiting) {
    still_ = 0;
    return;
  }
  if (++still_ < settle_) return;
  still_ = 0;
  if (steps.empty()) {
    if (++starved_ > patience_) {
      starved_ = 0;
      throw std::runtime_error("the program still waits for input after the last scripted step");
    }
    return;
  }
  starved_ = 0;
  auto step = std::move(steps.front());
  // Taken off the queue before it runs, so a step may itself add or clear steps.
  steps.pop_front();
  step();
}

void StepBackend::sleep_ms(unsigned) {
  if (on_sleep) on_sleep();
}

}  // namespace support
