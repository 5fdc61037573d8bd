// A 3D model or a depth pass dropped on the window: rendered (the front
// view, fitted to the drawing area) or fitted to it, then handed to the
// load as the grey Targa picture of its levels, as a PNG file is.
#pragma once

#include <cstdio>
#include <string>

namespace tessaro {

// Whether `path` names a model (by its name) or holds float depth.
bool is_scene_file(const std::string& path);

// A stream at the start of the grey Targa picture (the drawing area's
// size) of the scene's levels, valid until the next call; nullptr with a
// one-line reason in `error`.
std::FILE* open_scene_as_targa(const std::string& path, std::string& error);

}  // namespace tessaro
