#include <csignal>

#include "host/host_internal.h"

namespace host {

namespace {

volatile std::sig_atomic_t g_quit_signal = 0;

extern "C" void on_quit_signal(int) {
  g_quit_signal = 1;
}

}  // namespace

void install_signal_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

bool take_quit_signal() {
  if (!g_quit_signal) return false;
  g_quit_signal = 0;
  return true;
}

}  // namespace host
