// The weights of the small gaussians.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zeb {

/// A square kernel that is symmetric in both axes and both diagonals, so an eighth of it says all.
struct SmallKernel {
  /// The weight, in 256ths, at distances of 0..`radius` along the two axes.
  constexpr int weightAt(int dx, int dy) const {
    const int ring = std::max(dx, dy);
    const int outerRings = ((radius + 1) * (radius + 2) - (ring + 1) * (ring + 2)) / 2;
    return weights[outerRings + ring - std::min(dx, dy)];
  }

  int firstLevel;  ///< A level is a blur's radius in tenths of a pixel. A kernel serves up to the next one's first.
  int radius;
  uint16_t weights[28];  ///< Ring by ring from the outermost, each from its corner to the middle of its side.
};

// clang-format off
inline constexpr SmallKernel kSmallKernels[] = {
    { 1, 1, {0, 0,  256}},
    { 2, 1, {0, 9,  220}},
    { 3, 1, {5, 26,  132}},
    { 4, 1, {9, 30,  100}},
    { 5, 1, {11, 31,  88}},
    { 6, 2, {0, 1, 2,  13, 30,  68}},
    { 7, 2, {0, 1, 2,  14, 29,  68}},
    { 8, 2, {0, 2, 5,  14, 27,  56}},
    { 9, 2, {1, 3, 6,  14, 25,  48}},
    {10, 3, {0, 0, 0, 1,  0, 4, 8,  13, 22,  48}},
    {11, 3, {0, 0, 1, 1,  1, 5, 7,  13, 21,  36}},
    {12, 3, {0, 0, 1, 2,  2, 5, 8,  13, 19,  32}},
    {13, 3, {0, 1, 2, 2,  2, 5, 8,  12, 17,  28}},
    {14, 3, {0, 1, 2, 2,  3, 6, 8,  11, 16,  24}},
    {15, 4, {0, 0, 0, 0, 1,  0, 1, 2, 3,  3, 6, 8,  11, 14,  24}},
    {16, 4, {0, 0, 0, 1, 1,  0, 1, 2, 3,  3, 6, 8,  10, 14,  20}},
    {17, 4, {0, 0, 0, 1, 1,  1, 2, 2, 3,  4, 6, 7,  9, 12,  20}},
    {18, 4, {0, 0, 1, 1, 1,  1, 2, 3, 3,  4, 5, 7,  8, 11,  20}},
    {20, 4, {0, 0, 1, 1, 2,  1, 2, 3, 4,  4, 5, 7,  7, 10,  20}},
    {21, 4, {0, 1, 1, 1, 1,  1, 2, 3, 4,  4, 6, 6,  8, 9,  12}},
    {24, 5, {0, 0, 0, 0, 1, 1,  1, 1, 1, 2, 2,  2, 2, 3, 3,  4, 5, 5,  6, 7,  12}},
    {26, 5, {0, 0, 0, 1, 1, 1,  1, 1, 1, 2, 2,  2, 2, 3, 3,  4, 5, 5,  6, 6,  8}},
    {27, 5, {0, 0, 0, 1, 1, 1,  1, 1, 1, 2, 2,  2, 2, 3, 4,  4, 5, 5,  5, 6,  8}},
    {28, 5, {0, 0, 1, 1, 1, 1,  1, 1, 2, 2, 2,  2, 2, 3, 3,  4, 4, 4,  5, 6,  8}},
    {30, 6, {0, 0, 0, 0, 1, 1, 1,  0, 0, 1, 1, 1, 1,  1, 1, 2, 2, 2,  2, 2, 3, 3,  3, 3, 4,  4, 5,  8}},
    {34, 6, {0, 0, 0, 1, 1, 1, 1,  0, 1, 1, 1, 1, 1,  1, 1, 2, 2, 2,  2, 2, 3, 3,  3, 3, 3,  3, 3,  8}},
    {37, 6, {0, 0, 0, 1, 1, 1, 1,  0, 1, 1, 1, 1, 1,  1, 2, 2, 2, 2,  2, 2, 3, 3,  2, 3, 3,  3, 3,  4}},
    {39, 6, {0, 0, 0, 1, 1, 1, 1,  0, 1, 1, 1, 1, 1,  2, 2, 2, 2, 2,  2, 2, 2, 3,  3, 3, 3,  3, 3,  4}},
};
// clang-format on

inline constexpr int kLastLevel = 39;

/// Levels beyond either end take the nearest.
constexpr const SmallKernel& kernelOfLevel(int level) {
  const SmallKernel* kernel = std::end(kSmallKernels) - 1;
  while (kernel != kSmallKernels && kernel->firstLevel > level) --kernel;
  return *kernel;
}

}  // namespace zeb
