// How a model is looked at: the camera's direction around it, orthographic
// or perspective, and how the model is fitted into the picture and its
// depth laid onto the near and far planes.
#pragma once

#include <optional>

#include "models/mesh.h"

namespace render {

struct View {
  double azimuth = 0;    // degrees around the up axis; 90 looks from the model's right
  double elevation = 0;  // degrees above the model
  double roll = 0;       // degrees the picture turns, anticlockwise
  double fov = 0;        // degrees; 0: orthographic
  models::UpAxis up = models::UpAxis::kY;
  double margin = 0.05;  // of each side of the picture left free
  // Fitted to the model's bounding sphere rather than to what this view
  // shows, so that the frames of a turn keep one scale and one depth.
  bool whole_turn = false;
  // Distances along the view from the model's nearest point that land on
  // the near and the far plane; unset: the model's own depth.
  std::optional<double> near, far;
};

inline constexpr double kDefaultMargin = 0.05;

}  // namespace render
