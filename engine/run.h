#pragma once

#include <zebimg/effects/engine.h>

namespace zeb {

/// Whether the effect reads images of this type.
bool isPreparedFor(const IMGMAPPARAMS& effect, unsigned type);

/// Checks a run's rectangles and brings them into the form that every worker may rely on: all four lie inside their
/// images, and `srcRect` has the size of `dstRect`, which may have become empty. False if the source area leaves the
/// source image.
[[nodiscard]] bool fitRectangles(EFFECT_DATA& run);

}  // namespace zeb
