/*
 * Keeps the one installed frame pointer and forwards reads through its function pointers, with
 * fixed fallbacks while none is set.
 */
#include "host/frame.h"

#include "geometry/geometry.h"

namespace host {

namespace {

const Frame* g_frame = nullptr;

}  // namespace

void install_frame(const Frame* frame) {
  g_frame = frame;
}

const std::uint8_t* frame_pixels() {
  // Static, so the returned pointer outlives the call.
  static const std::array<std::uint8_t, geometry::kScreenWidth * geometry::kScreenHeight> black{};
  return g_frame ? g_frame->pixels() : black.data();
}

std::uint64_t frame_generation() {
  return g_frame ? g_frame->generation() : 0;
}

FrameColors frame_colors() {
  return g_frame ? g_frame->colors() : FrameColors{};
}

}  // namespace host
