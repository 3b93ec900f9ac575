#pragma once

#include <span>

#include "duotone/settings.h"

namespace zeb {

/// Draws the curve of a list of handles, as `DUOCreateLinePoints` does. Leaves it alone if no handle counts.
bool drawCurve(const Points& handles, std::span<uint32_t, DUO_LEVELS> curve);

}  // namespace zeb
