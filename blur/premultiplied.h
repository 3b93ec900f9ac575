// The alpha form of the low pass and of the gaussians.
#pragma once

#include <zebplatform/support/block.h>

#include "engine/tile_group.h"

namespace zeb {

/// The colour of a block times its alpha, each sample rounded down.
OwnedBlock premultiplied(const ConstBlock& color, const ConstBlock& alpha);

/// Runs `Blur`, a row worker in the form of `rowWorker`, on the colour multiplied by its alpha, and then on the alpha.
/// The colour is not divided by the alpha again.
template <auto Blur>
int blurPremultiplied(const TileGroup& color, const TileGroup& alpha, const EFFECT_DATA& band, IMGPROGRESS* progress,
                      IMGMAPPARAMS& effect) {
  const OwnedBlock source = premultiplied(color.src, alpha.src);
  if (const int result = Blur(TileGroup(color.dst, source), band, progress, effect); result != IMG_OK) return result;

  IMGMAPPARAMS forMasks(effect);
  forMasks.imageType = R_IMG_MASK;
  forMasks.planes = 1;
  return Blur(alpha, band, nullptr, forMasks);
}

/// The same as a row worker with alpha.
template <auto Blur>
constexpr IMGROWALPHAPROC premultipliedRows = rowAlphaWorker<blurPremultiplied<Blur>>;

}  // namespace zeb
