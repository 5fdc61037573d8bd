/*
 * Ends the program by one of two ways, each running its registered callback, if set, before
 * exiting: status 0 for a normal end, 3 for an abort.
 */
#include <cstdio>
#include <cstdlib>

#include "host/host.h"

namespace host {

namespace {

ShutdownFn g_normal_end = nullptr;
ShutdownFn g_abnormal_cleanup = nullptr;
bool g_ending = false;  // a shut-down is under way: do not start another

}  // namespace

void set_shutdown(ShutdownFn normal_end, ShutdownFn abnormal_cleanup) {
  g_normal_end = normal_end;
  g_abnormal_cleanup = abnormal_cleanup;
}

void request_quit() {
  if (!g_ending) {
    // Set before the callback, so a nested quit or abort goes straight to exit.
    g_ending = true;
    if (g_normal_end) g_normal_end();
  }
  std::fflush(stdout);
  std::exit(0);
}

void abort_run(const char* why) {
  std::fflush(stdout);
  std::fprintf(stderr, "tessaro: %s\n", why);
  if (!g_ending) {
    g_ending = true;
    if (g_abnormal_cleanup) g_abnormal_cleanup();
  }
  std::exit(3);
}

}  // namespace host
