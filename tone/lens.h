// What the colour lenses have in common: they transform the pixels that the destination holds, never read the source,
// and report no progress.
#pragma once

#include <zebplatform/support/block.h>

#include "engine/prepared.h"

namespace zeb {

/// A lens's Prep: `fill(effect, *params)` completes the record. Null without parameters.
template <class Params, class Fill>
IMGMAPPARAMS* prepareLens(unsigned imageType, const Params* params, IMGROWPROC rowProc, Fill&& fill) {
  if (!params) return nullptr;
  return prepare(IMG_EFFECT_NONE, imageType, [&](PreparedEffect& effect) {
    effect.rowProc = rowProc;
    effect.srcRectProc = IMGSourceRectIdentity;
    fill(effect, *params);
  });
}

/// The pixels that a lens's row worker is to transform.
inline Block lensPixels(uint8_t* dst, int dstStride, const EFFECT_DATA& band, const IMGMAPPARAMS& effect) {
  return {dst, dstStride, band.dstRect, RIPGetNumPlanesFromType(effect.imageType)};
}

/// What a lens's worker asks for before it works. Without it, the first kind answers `IMG_ERR_UNSUPPORTED`; the second
/// needs no source and answers `IMG_ERR_MEMORY`.
enum class LensNeeds { kDestinationAndSource, kDestination };

/// A lens's row worker made from `work(pixels, band, effect)`.
template <auto Work, LensNeeds Needs = LensNeeds::kDestinationAndSource>
int lensWorker(uint8_t* dst, int dstStride, const uint8_t* src, int, EFFECT_DATA* band, IMGPROGRESS*,
               IMGMAPPARAMS* effect) {
  if constexpr (Needs == LensNeeds::kDestination) {
    if (!dst || !band || !effect) return IMG_ERR_MEMORY;
  } else {
    if (!dst || !src || !band || !effect) return IMG_ERR_UNSUPPORTED;
  }
  return Work(lensPixels(dst, dstStride, *band, *effect), *band, *effect);
}

/// Calls `work(row)` for each row of a block.
template <class Work>
void forEachLensRow(const Block& pixels, Work&& work) {
  for (int y = pixels.rect.bottom; y <= pixels.rect.top; ++y) work(pixels.row(y));
}

}  // namespace zeb
