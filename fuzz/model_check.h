// What every model fuzz target does with its input: read it as one
// format and, when that succeeds, render it small from two views, so that
// the renderer sees every mesh a reader lets through.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "models/model_reader.h"
#include "render/depth_render.h"

namespace fuzzcheck {

inline void read_and_render(models::ModelFormat format, const std::uint8_t* data, std::size_t size) {
  auto mesh = models::read_model_bytes(format, data, size);
  if (!mesh.ok()) {
    if (mesh.error().message().empty()) std::abort();  // every failure says why
    return;
  }
  render::View v;
  v.up = (*mesh)->up;
  (void)render::render_depth(**mesh, v, 24, 16, 1, 1);
  v.azimuth = 30, v.elevation = 20, v.fov = 40;
  (void)render::render_depth(**mesh, v, 16, 24, 2, 1);
}

}  // namespace fuzzcheck
