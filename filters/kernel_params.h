// What the kernel convolutions and the rank-order filters have in common: a square window around each pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/prepared.h"

namespace zeb {

/// The weight of the pixel `dx` columns to the right and `dy` rows up.
struct KernelTap {
  bool operator==(const KernelTap&) const = default;

  int dx, dy;
  int32_t weight;
};

/// Each of the two families fills the fields that it reads.
struct IMGKRNPARAMS final : EFFECTPARAMS {
  int32_t radius = 0;  ///< The window reaches this far from its pixel on every side.
  /// The filtered value's share in the result, in percent. Dust and scratch keeps its threshold here.
  int32_t level = 0;

  // The rest is for the convolutions alone.
  std::vector<KernelTap> kernel;  ///< The weights that are not 0.
  int64_t kernelSum = 0;
  int64_t sumOfMagnitudes = 0;
  int32_t divisor = 1;    ///< At least 1.
  int32_t offset = 0;     ///< Added after the division, in 8-bit levels.
  int32_t threshold = 0;  ///< The part of any change that is dropped, in 8-bit levels.
  bool lightnessOnly = false;
  bool isSharpen = false;      ///< The kernel is sharpen's, which has its own rule for transparency.
  bool shiftsQuarter = false;  ///< The level is sharpen's default, which has its own rounding.
};

/// The source-rectangle callback that grows the rectangle by the radius and cuts it to the bounds.
void IMGKrnParamsSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect);

/// Gives the record its parameter object and that callback.
IMGKRNPARAMS& makeKernelParams(PreparedEffect& effect, int radius);

}  // namespace zeb
