// Invert: the raster layer's inverting copy does all the work.

#include <zebimg/effects/tone.h>

#include "engine/prepared.h"
#include "engine/routines.h"

namespace zeb {
namespace {

int IMGInvertImage(EFFECT_DATA* run, IMGMAPPARAMS*, IMGPROGRESS*) { return blitRun(*run, RIP_ROP_INVERT); }

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGInvertPrep(unsigned imageType) {
  return prepare(IMG_EFFECT_INVERT, imageType, [](PreparedEffect& effect) {
    effect.imageProc = IMGInvertImage;
    effect.traits.reach = Reach::kOwnPixel;
  });
}
