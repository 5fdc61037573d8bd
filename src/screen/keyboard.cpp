#include "host/host.h"
#include "screen/graphics.h"
#include "screen/mouse.h"

int kbhit() {
  poll_input();
  return host::key_waiting() ? 1 : 0;
}

int getch() {
  while (!host::key_waiting()) {
    // With no backend nothing can ever arrive: end instead of hanging.
    if (!host::backend()) host::abort_run("a key was awaited but no input can arrive");
    poll_input();
  }
  return host::pop_key();
}

void delay(unsigned milliseconds) {
  host::delay_ms(milliseconds);
}
