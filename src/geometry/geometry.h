// The fixed geometry of Tessaro's screen: the 640x480 picture of 16
// palette indices and the drawing area that holds the depth map. Every
// layer, the batch command and the fuzz targets take these numbers from
// here.
#pragma once

namespace geometry {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kColors = 16;  // palette indices 0..15, one per depth level

// The drawing area, inclusive corners, and its size in pixels.
inline constexpr int kAreaLeft = 66;
inline constexpr int kAreaTop = 2;
inline constexpr int kAreaRight = 637;
inline constexpr int kAreaBottom = 466;
inline constexpr int kAreaWidth = kAreaRight - kAreaLeft + 1;   // 572
inline constexpr int kAreaHeight = kAreaBottom - kAreaTop + 1;  // 465

}  // namespace geometry
