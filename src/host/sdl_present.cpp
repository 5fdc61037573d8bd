/*
 * Draws one indexed picture: builds a 16-entry ARGB table from the current palette, expands the
 * indices into the texture, then clears, copies and presents.
 */
#include "host/sdl_present.h"

#include <array>
#include <cstddef>

#include "geometry/geometry.h"
#include "host/frame.h"

namespace host {

void present_indices(SDL_Renderer* renderer, SDL_Texture* texture, const std::uint8_t* indices) {
  std::array<std::uint32_t, 16> argb{};
  const FrameColors colors = frame_colors();
  // Alpha is always opaque; r 0x12, g 0x34, b 0x56 gives 0xFF123456.
  for (std::size_t i = 0; i < argb.size(); ++i)
    argb[i] =
        0xFF000000u | (std::uint32_t{colors[i].r} << 16) | (std::uint32_t{colors[i].g} << 8) | colors[i].b;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < geometry::kScreenHeight; ++y) {
      // The pitch is in bytes and may exceed the row's own width, so rows are stepped as bytes.
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      const std::uint8_t* src = indices + static_cast<std::size_t>(y) * geometry::kScreenWidth;
      // The mask keeps the lookup inside the table.
      for (int x = 0; x < geometry::kScreenWidth; ++x) row[x] = argb[src[x] & 15];
    }
    SDL_UnlockTexture(texture);
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}

}  // namespace host
