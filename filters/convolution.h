#pragma once

#include <zebimg/effects/engine.h>

namespace zeb {

/// The row worker of the kernel convolutions, whose parameters are an `IMGKRNPARAMS`. Both alphas may be null.
int IMGKrnConvolveRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, uint8_t* dstAlpha,
                       int dstAlphaStride, const uint8_t* srcAlpha, int srcAlphaStride, EFFECT_DATA* band,
                       IMGPROGRESS* progress, IMGMAPPARAMS* effect);

}  // namespace zeb
