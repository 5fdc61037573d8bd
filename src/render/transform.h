// The rotation from a model's coordinates to the camera's: x to the right
// of the picture, y up it, z towards the viewer.
#pragma once

#include "models/mesh.h"
#include "render/view.h"

namespace render {

struct Rotation {
  double m[3][3];
  models::Vec3 apply(const models::Vec3& v) const;
  // The same in floats, as the renderer applies it to every vertex.
  void apply(const models::Vec3& v, float& x, float& y, float& z) const {
    x = f[0][0] * v.x + f[0][1] * v.y + f[0][2] * v.z;
    y = f[1][0] * v.x + f[1][1] * v.y + f[1][2] * v.z;
    z = f[2][0] * v.x + f[2][1] * v.y + f[2][2] * v.z;
  }
  float f[3][3];
};

// The model's up axis turned to y (so the front view looks from +z with y
// up, or from -y with z up), then the camera's azimuth, elevation and roll.
Rotation view_rotation(const View& view);

}  // namespace render
