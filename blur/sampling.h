// Points between pixels, for the blurs that follow a path.
#pragma once

#include "arithmetic/subpixel.h"

namespace zeb {

/// A point in sixteenths of a pixel.
using Sixteenths = Subpixel<4>;

/// Not quite bilinear: they add up to 256 too, but lean a little towards the lower left.
constexpr NeighbourWeights skewedWeightsAt(Sixteenths point) {
  const uint32_t right = point.rightward(), up = point.upward();
  const uint32_t lowerRight = (15 - up) * right, upperLeft = (15 - right) * up, upperRight = right * up;
  return {256 - lowerRight - upperLeft - upperRight, lowerRight, upperLeft, upperRight};
}

}  // namespace zeb
