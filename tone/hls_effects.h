// What the effects that work in HLS have in common: their three image types, and the steps of an HSL adjustment.
#pragma once

#include "arithmetic/hls.h"
#include "engine/prepared.h"
#include "engine/tile_group.h"
#include "tone/inks.h"
#include "tone/pixel_batch.h"

namespace zeb {

/// A Prep for RGB, 16-bit RGB and CMYK, which `fill(effect)` completes. On another type the run is refused.
template <class Fill>
IMGMAPPARAMS* prepareHlsEffect(unsigned imageType, IMGROWPROC rowProc, Fill&& fill) {
  return prepare(IMG_EFFECT_NONE, imageType, [&](PreparedEffect& effect) {
    effect.srcRectProc = IMGSourceRectIdentity;
    if (effect.refuseUnless(imageType == R_IMG_RGB || imageType == R_IMG_RGB48 || imageType == R_IMG_CMYK)) {
      effect.rowProc = rowProc;
    }
    fill(effect);
  });
}

/// Calls `work<Sample, Planes>()` for the pixels of one of these types, once for a tile group.
template <class Work>
int withColorPixels(unsigned type, Work&& work) {
  return withPixelType(type, [&]<class Sample, int Planes>() -> int {
    if constexpr (Planes == 1) {
      return IMG_ERR_UNSUPPORTED;
    } else {
      return work.template operator()<Sample, Planes>();
    }
  });
}

/// `level` moved towards `ceiling` by a positive `amount`, or towards 0 by a negative one; 1024 is the whole way.
constexpr int moved(int level, int amount, int ceiling = IMG_HLS_MAX) {
  return level + (amount > 0 ? ceiling - level : level) * amount / IMG_HLS_MAX;
}

/// A saturation moved likewise. In the tenth next to black and to white both it and its ceiling fade out, since the
/// least tint there would count as a full colour.
constexpr int movedSaturation(const Hls& color, int amount) {
  constexpr int kFade = IMG_HLS_MAX / 10;
  const int room = std::min(std::min(color.lightness, IMG_HLS_MAX - color.lightness), kFade);
  return moved(quotient<uint8_t>(room * color.saturation, kFade), amount, quotient<uint8_t>(room * IMG_HLS_MAX, kFade));
}

}  // namespace zeb
