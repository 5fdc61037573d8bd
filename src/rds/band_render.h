// Rows rendered on many threads and written in order: the picture goes
// out in bands, and only a few bands per thread are held at any time, so
// memory does not grow with the picture's height.
#pragma once

#include <cstdint>
#include <functional>

namespace rds {

// Fills `row_bytes` bytes of output row y. Called from worker threads;
// must give the same bytes for y whatever thread or order.
using RenderRow = std::function<void(int y, std::uint8_t* out)>;
// Takes `count` consecutive rows from row y, `row_bytes` apart. Called
// on the calling thread, in row order. False stops the work.
using EmitRows = std::function<bool(int y, const std::uint8_t* rows, int count)>;

// The most rows a band has, and the rows of a band for rows of this size.
// (32, not 64: a 4K grey stereogram then comes in 68 bands instead of 34,
// which share out better among the renderers and leave a shorter last
// band once the depth map is in: 46.2 against 50.0 ms, interleaved runs.)
inline constexpr int kMaxBandRows = 32;
int band_rows(long row_bytes);

// Renders rows 0..height-1 on `jobs` threads (1: all on this thread).
// False when `emit` refused a band; no thread is left running either way.
bool render_in_bands(long row_bytes, int height, int jobs, const RenderRow& render, const EmitRows& emit);

}  // namespace rds
