// The drawing steps of the painting tools, apart from their input loops:
// what a tool paints once the user has placed the shape. All coordinates
// are drawing-area coordinates; the caller hides the pointer.
#pragma once

#include <cstdint>

namespace tessaro {

// Relief parallelogram P0..P3 (x,y pairs), bands scaled toward its centre.
void box3dbands(const std::int16_t p[8], int outline, int centre);
// Relief ellipse centred on (cx, cy) with radii rx, ry >= 0.
void eli3dbands(int cx, int cy, int rx, int ry, int outline, int centre);
// Cylinder over P0..P3; `parallel` puts the axis along the first edge.
void cylbands(const std::int16_t p[8], int outline, int centre, int parallel);
// One freehand segment from the last painted position (lx, ly) to (x, y):
// brush stamps at unit spacing in the current fill style.
void freehandsegment(int lx, int ly, int x, int y, int r, int square);
// Fills the connected region of the level under (x, y) with `colour`.
void filllevel(int x, int y, int colour);

}  // namespace tessaro
