/*
 * Builds one matrix from the view's up axis and angles and applies it to vectors as rows times a
 * column. Each turn is multiplied on the left, so a vector meets the up-axis change first, then
 * azimuth, elevation and roll. The products are formed in doubles and rounded once into the float
 * copy.
 */
#include "render/transform.h"

#include <cmath>
#include <numbers>

namespace render {

namespace {

using M = double[3][3];

// Sums into a local r, because view_rotation passes out.m as both input and output.
void multiply(const M a, const M b, M out) {
  M r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = r[i][j];
}

double radians(double degrees) {
  return degrees * std::numbers::pi / 180;
}

}  // namespace

models::Vec3 Rotation::apply(const models::Vec3& v) const {
  return {static_cast<float>(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z),
          static_cast<float>(m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z),
          static_cast<float>(m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z)};
}

Rotation view_rotation(const View& view) {
  M up{};
  switch (view.up) {
    case models::UpAxis::kY:
      up[0][0] = up[1][1] = up[2][2] = 1;
      break;
    case models::UpAxis::kZ:  // x stays, z goes up, -y comes towards the viewer
      up[0][0] = 1, up[1][2] = 1, up[2][1] = -1;
      break;
    case models::UpAxis::kX:  // x goes up, -y to the right
      up[0][1] = -1, up[1][0] = 1, up[2][2] = 1;
      break;
  }
  // Azimuth is negated so that 90 carries the model's +x to +z, towards the viewer; elevation 90
  // does the same for +y.
  const double a = radians(-view.azimuth), e = radians(view.elevation), r = radians(view.roll);
  const M ry = {{std::cos(a), 0, std::sin(a)}, {0, 1, 0}, {-std::sin(a), 0, std::cos(a)}};
  const M rx = {{1, 0, 0}, {0, std::cos(e), -std::sin(e)}, {0, std::sin(e), std::cos(e)}};
  const M rz = {{std::cos(r), -std::sin(r), 0}, {std::sin(r), std::cos(r), 0}, {0, 0, 1}};
  Rotation out{};
  multiply(ry, up, out.m);
  multiply(rx, out.m, out.m);
  multiply(rz, out.m, out.m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.f[i][j] = static_cast<float>(out.m[i][j]);
  return out;
}

}  // namespace render
