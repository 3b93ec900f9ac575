// The black-and-white lens's parameter object, which its OpenCL route reads too.
#pragma once

#include <zebimg/effects/color.h>

namespace zeb {

struct BWLENSPARAMS final : EFFECTPARAMS {
  explicit BWLENSPARAMS(const BWLensParams& params) : lens(params) {}

  BWLensParams lens;
};

}  // namespace zeb
