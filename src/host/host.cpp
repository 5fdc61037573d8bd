/*
 * Passes the program's input polls, delays and display changes to the installed backend, and turns
 * a pending signal into a normal end. The virtual clock advances by the requested delay even with
 * no backend.
 */
#include <cstdio>
#include <cstdlib>

#include "host/frame.h"
#include "host/host_internal.h"

namespace host {

namespace {

Backend* g_backend = nullptr;
bool g_polled = false;  // a previous poll exists to compare against
std::uint64_t g_last_generation = 0;
std::uint64_t g_virtual_ms = 0;

void act_on_signals() {
  if (take_quit_signal()) request_quit();
}

}  // namespace

void install_backend(Backend* backend) {
  g_backend = backend;
  // A new backend's first poll has nothing to compare with, so it is not told the program waits.
  g_polled = false;
}

Backend* backend() {
  return g_backend;
}

bool graphics_opened() {
  return g_backend ? g_backend->display_opened() : true;
}

void graphics_closed() {
  if (g_backend) g_backend->display_closed();
}

void poll() {
  act_on_signals();
  if (!g_backend) return;
  // Waiting = the program drew nothing since it last asked for input.
  std::uint64_t generation = frame_generation();
  bool waiting = g_polled && generation == g_last_generation;
  g_polled = true;
  g_last_generation = generation;
  g_backend->poll(waiting);
  // Catches a signal that arrived during the backend's poll.
  act_on_signals();
}

void delay_ms(unsigned ms) {
  g_virtual_ms += ms;
  if (g_backend) g_backend->sleep_ms(ms);
  act_on_signals();
}

std::uint64_t virtual_ms() {
  return g_virtual_ms;
}

}  // namespace host
