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
  // Every signal whose default is to end the program, and that can be
  // caught, ends it through the normal shut-down instead. Left out: the
  // faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS),
  // after which nothing may be trusted; SIGXFSZ, which is ignored so that a
  // write past the file-size limit fails like a full disk; and SIGPIPE,
  // which only a write to standard output can raise, at the very end.
  // A signal the program was started with ignored (nohup) stays ignored,
  // except SIGINT and SIGTERM, which have always been taken.
  static const int kEnding[] = {SIGHUP,  SIGQUIT, SIGALRM,   SIGUSR1,   SIGUSR2, SIGIO,
                                SIGPROF, SIGXCPU, SIGVTALRM, SIGSTKFLT, SIGPWR};
  struct sigaction sa {};
  sa.sa_handler = on_quit_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  const auto take_unless_ignored = [&sa](int s) {
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) sigaction(s, &sa, nullptr);
  };
  for (int s : kEnding) take_unless_ignored(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) take_unless_ignored(s);
}

bool take_quit_signal() {
  if (!g_quit_signal) return false;
  g_quit_signal = 0;
  return true;
}

}  // namespace host
