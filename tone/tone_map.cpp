// The tone map: a caller's curves, applied to the image's own channels.

#include <zebimg/effects/tone.h>

#include "tone/xlate.h"

namespace zeb {
namespace {

int IMGToneMapRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band,
                   IMGPROGRESS* progress, IMGMAPPARAMS* effect) {
  const TileGroup group(dst, dstStride, src, srcStride, *band, *effect);
  return mapThroughCurves(group, effect->imageType, tableOf<uint8_t>(*effect), progress);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGToneMapPrep(unsigned imageType, uint8_t* table) {
  if (!table || !hasContinuousTone(imageType)) return nullptr;
  return prepare(IMG_EFFECT_NONE, imageType, [&](PreparedEffect& effect) {
    effect.makeParams<STATIC_CUSTOM_EFFECTPARAMS>(table);
    effect.rowProc = IMGToneMapRows;
    effect.srcRectProc = IMGSourceRectIdentity;
  });
}

IMGMAPPARAMS* IMGEqualizePrep(unsigned imageType, uint8_t* table) { return IMGToneMapPrep(imageType, table); }

IMGMAPPARAMS* IMGHistEqualizePrep(unsigned imageType, uint8_t* table) { return IMGToneMapPrep(imageType, table); }
