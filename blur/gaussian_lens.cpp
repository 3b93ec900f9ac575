// The gaussian blur lens: the raster layer does all the work.

#include <zebimg/effects/blur.h>

#include "engine/prepared.h"

namespace zeb {
namespace {

constexpr int kRadiusWord = 2;

int IMGKrnGaussianBlurLensImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS*) {
  if (RIPIsRRectEmpty(run->srcRegion)) return IMG_ERR_UNSUPPORTED;
  _RIMAGE* image = run->dstImage;
  // The blur works in place, so the source region's lower left corner is first copied to the
  // destination's origin.
  require(RIPFastBlit(nullptr, image, 0, 0, RIPGetWidth(image), RIPGetHeight(image), run->srcImage, run->srcRegion.left,
                      run->srcRegion.bottom));
  require(RIPGaussianBlur(image, effect->effectWords[kRadiusWord]));
  return IMG_OK;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGKrnGaussianBlurLensPrep(unsigned imageType, int radius) {
  return prepare(IMG_EFFECT_GAUSSIAN_BLUR_LENS, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType) || has16BitSamples(imageType));
    // The worker fills and blurs all of `dstImage` and ignores the run's rectangles, so calling it
    // per tile would copy and blur the whole image each time.
    effect.traits.reach = Reach::kWholeImages;
    effect.auxFlag = 0;
    effect.effectWords[kRadiusWord] = radius;
    effect.imageProc = IMGKrnGaussianBlurLensImage;
  });
}
