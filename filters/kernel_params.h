// What the kernel convolutions and the rank-order filters have in common: a square window around each pixel.
#pragma once

#include <cstdint>

#include "engine/prepared.h"

namespace zeb {

/// Each of the two families fills the fields that it reads.
struct IMGKRNPARAMS final : EFFECTPARAMS {
  int32_t radius = 0;  ///< The window reaches this far from its pixel on every side.
  /// The filtered value's share in the result, in percent. Dust and scratch keeps its threshold here.
  int32_t level = 0;
};

/// The source-rectangle callback that grows the rectangle by the radius and cuts it to the bounds.
void IMGKrnParamsSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect);

/// Gives the record its parameter object and that callback.
IMGKRNPARAMS& makeKernelParams(PreparedEffect& effect, int radius);

}  // namespace zeb
