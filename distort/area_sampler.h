// Averaging the source over the footprint of a destination pixel.
#pragma once

#include "distort/accumulator.h"
#include "distort/geometry.h"

namespace zeb {

/// Writes the mean of the source under a quadrilateral with finite corners, in which pixel (x, y) is the square from
/// (x, y) to (x + 1, y + 1). It is cut into two triangles from the first corner to the third. `alpha` may be null.
void sampleArea(PIXELCURSOR& source, const Quad& corners, uint8_t* color, uint8_t* alpha);

}  // namespace zeb
