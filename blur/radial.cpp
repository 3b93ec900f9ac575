// Preparing the radial blur.

#include "blur/radial.h"

#include <numbers>

#include "engine/prepared.h"
#include "engine/tile_group.h"

namespace zeb {
namespace {

constexpr IMGROWPROC IMGRadialBlurRows = rowWorker<blurAroundCentre>;

void IMGRadialBlurSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect) {
  const int64_t margin = RadialBlur(*effect).margin(*wanted);
  *block = grownWithin(*wanted, margin, margin, *bounds);
}

}  // namespace

int64_t RadialBlur::margin(const tagRECT& area) const {
  double farthest = 0;
  for (const int x : {area.left, area.right}) {
    for (const int y : {area.bottom, area.top}) farthest = std::max(farthest, spokeTo(x, y).length());
  }
  return 3 + (spins ? static_cast<int64_t>(amount * farthest * std::numbers::pi / 360)
                    : static_cast<int64_t>(farthest) * amount / 100);
}

}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGRadialBlurPrep(unsigned imageType, int mode, int amount, int centreX, int centreY, int fast) {
  return prepare(IMG_EFFECT_RADIAL_BLUR, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    effect.effectWords[RadialBlur::kMode] = mode;
    effect.effectWords[RadialBlur::kAmount] = std::clamp(amount, 1, 100);
    effect.effectWords[RadialBlur::kCentreX] = centreX;
    effect.effectWords[RadialBlur::kCentreY] = centreY;
    effect.effectWords[RadialBlur::kFast] = fast;
    // Both workers keep their state per call, and a pixel's bytes do not depend on where its band lies or how its
    // tile is cut. The outer pixels take the most samples, so the bands cost unequally and are cut small.
    effect.traits.split = Split::kBands;
    effect.traits.cutsWithinTiles = true;
    effect.rowProc = IMGRadialBlurRows;
    effect.imageAlphaProc = IMGRadialBlurImageAlpha;
    effect.srcRectProc = IMGRadialBlurSourceRect;
  });
}
