// The alpha form of the low pass and of the gaussians.
#pragma once

#include "engine/tile_group.h"

namespace zeb {

/// Runs the row worker `blur` on the colour multiplied by its alpha, and then on the alpha. The colour is not divided
/// by the alpha again.
int blurPremultiplied(IMGROWPROC blur, const TileGroup& color, const TileGroup& alpha, EFFECT_DATA* band,
                      IMGPROGRESS* progress, IMGMAPPARAMS* effect);

/// The same as a row worker with alpha.
template <IMGROWPROC Blur>
int premultipliedRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, uint8_t* dstAlpha,
                      int dstAlphaStride, const uint8_t* srcAlpha, int srcAlphaStride, EFFECT_DATA* band,
                      IMGPROGRESS* progress, IMGMAPPARAMS* effect) {
  const TileGroup color(dst, dstStride, src, srcStride, *band, *effect);
  const TileGroup alpha = color.alpha(dstAlpha, dstAlphaStride, srcAlpha, srcAlphaStride);
  return blurPremultiplied(Blur, color, alpha, band, progress, effect);
}

}  // namespace zeb
