// The Super Color strip: 70 elements trace a ground of index 3 from the top
// row down, one dot each per row, wandering sideways and being reborn.
#include "stereo/supercolor.h"

#include <cstdint>
#include <cstring>

#include "stereo/generator.h"
#include "stereo/random.h"

namespace tessaro {

namespace {

constexpr int kElements = kSuperColorElements;
constexpr int kGround = 3;
constexpr int kOldestAge = 20;  // older elements are always reborn
constexpr std::uint8_t kCodeIndex[5] = {0, 15, 2, 5, 3};

}  // namespace

void supercolor_ground(int a, int ground[3]) {
  const double t = a / 464.0;
  ground[0] = static_cast<int>(-90 * t + 0.5) + 90;
  ground[1] = static_cast<int>(80 * t + 0.5) + 60;
  ground[2] = static_cast<int>(-160 * t + 0.5) + 255;
}

void CalcCols(std::int16_t pal[16][3], int a) {
  int ground[3];
  supercolor_ground(a, ground);
  for (int i = 0; i < 3; ++i) {
    pal[3][i] = static_cast<std::int16_t>(ground[i]);
    pal[2][i] = static_cast<std::int16_t>(ground[i] / 2);
    pal[5][i] = static_cast<std::int16_t>(ground[i] + (255 - ground[i]) / 2);
  }
}

int wrap_strip_column(int column) {
  while (column >= kStripWidth) column -= kStripWidth;
  while (column < 0) column += kStripWidth;
  return column;
}

void GetNewCol(std::int16_t& colorandage, std::uint32_t& random) {
  int v = rds_random(random, 7);
  colorandage = static_cast<std::int16_t>(v <= 4 ? v : v - 5);
}

void supercolor_update(std::int16_t column[], std::int16_t colorandage[], std::int16_t step[], int e,
                       std::uint32_t& random) {
  int age = colorandage[e] / 5;
  int r = rds_random(random, 4);
  if (age <= kOldestAge && (r != 0 || age <= 1)) {
    step[e] = static_cast<std::int16_t>(rds_random(random, 3) - 1);
    column[e] = static_cast<std::int16_t>(column[e] + step[e]);
    colorandage[e] = static_cast<std::int16_t>(colorandage[e] + 5);
  } else if (rds_random(random, 4) != 0) {
    // A copy of element j as it stands now: those before e have already
    // moved in this row.
    int j = rds_random(random, kSuperColorElements);
    column[e] = column[j];
    colorandage[e] = static_cast<std::int16_t>(colorandage[j] % 5);
    step[e] = step[j];
  } else {
    column[e] = static_cast<std::int16_t>(rds_random(random, kStripWidth));
    GetNewCol(colorandage[e], random);
  }
}

void supercolor_strip(RdsPicture pic, std::uint32_t& random) {
  // Column (unbounded), colour code + 5 * age, and the last sideways step.
  std::int16_t column[kElements];
  std::int16_t colorandage[kElements];
  std::int16_t step[kElements];

  for (int e = 0; e < kElements; ++e) {
    column[e] = static_cast<std::int16_t>(rds_random(random, kStripWidth));
    GetNewCol(colorandage[e], random);
    step[e] = static_cast<std::int16_t>(rds_random(random, 3) - 1);
  }
  for (int y = kFirstOutputRow; y <= kLastOutputRow; ++y) std::memset(pic[y], kGround, kStripWidth);

  for (int y = kFirstOutputRow; y <= kLastOutputRow; ++y) {
    for (int e = 0; e < kElements; ++e) {
      pic[y][wrap_strip_column(column[e])] = kCodeIndex[colorandage[e] % 5];
      supercolor_update(column, colorandage, step, e, random);
    }
  }
}

}  // namespace tessaro
