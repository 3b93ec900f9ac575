// The gaussian blur lens: the raster layer copies the source in and blurs it, both at once where it can.

#include <zebimg/effects/blur.h>

#include "engine/prepared.h"

namespace zeb {
namespace {

constexpr int kRadiusWord = 2;

int IMGKrnGaussianBlurLensImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS*) {
  if (RIPIsRRectEmpty(run->srcRegion)) return IMG_ERR_UNSUPPORTED;
  require(RIPGaussianBlurFrom(run->dstImage, run->srcImage, run->srcRegion.left, run->srcRegion.bottom,
                              effect->effectWords[kRadiusWord]));
  return IMG_OK;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGKrnGaussianBlurLensPrep(unsigned imageType, int radius) {
  return prepare(IMG_EFFECT_GAUSSIAN_BLUR_LENS, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType) || has16BitSamples(imageType));
    effect.traits.reach = Reach::kWholeImages;
    effect.auxFlag = 0;
    effect.effectWords[kRadiusWord] = radius;
    effect.imageProc = IMGKrnGaussianBlurLensImage;
  });
}
