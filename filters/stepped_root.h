#pragma once

#include <cmath>
#include <cstdint>

namespace zeb {

/// The square root that adaptive unsharp and find edges are defined with, for values up to 2^22.
///
/// Up to 130815 it rises in steps: the value is rounded to a multiple of 8, 64 or 512, and the answer is the rounded
/// root of that multiple plus half a step. Above, it is the true root, truncated. Single precision is exact for both.
inline int32_t steppedRoot(int32_t value) {
  const int32_t halfStep = value < 2048 - 4 ? 4 : value < 16384 - 32 ? 32 : 256;
  const int32_t stepped = ((value + halfStep) & -(2 * halfStep)) + halfStep;
  const bool isExact = (value <= 1) | (value > 130815);
  return static_cast<int32_t>(std::sqrt(static_cast<float>(isExact ? value : stepped)) + (isExact ? 0.0f : 0.5f));
}

}  // namespace zeb
