// Showing a 640x480 picture of palette indices in an SDL window: the main
// window and the live view present the same way.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

// Converts `indices` through the colours the palette shows now into
// `texture` (streaming, ARGB8888, the frame's size) and presents it,
// letterboxed on black.
void present_indices(SDL_Renderer* renderer, SDL_Texture* texture, const std::uint8_t* indices);

}  // namespace host
