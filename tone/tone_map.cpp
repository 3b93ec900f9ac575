// The tone map: a caller's curves, applied to the image's own channels.

#include <zebimg/effects/tone.h>

#include "tone/xlate.h"

namespace zeb {
namespace {

// Sends an image's tiles through a table of curves that the caller has already built. The Prep
// stores the table in the effect's params, and the row worker fetches it from there on each call.
// A null table or an image without continuous tone yields no effect.
int mapTones(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  return mapThroughCurves(group, effect.imageType, tableOf<uint8_t>(effect), progress);
}

constexpr IMGROWPROC IMGToneMapRows = rowWorker<mapTones>;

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

// Equalisation lies wholly in how the table was built, so applying it is a plain tone map.
IMGMAPPARAMS* IMGEqualizePrep(unsigned imageType, uint8_t* table) { return IMGToneMapPrep(imageType, table); }

IMGMAPPARAMS* IMGHistEqualizePrep(unsigned imageType, uint8_t* table) { return IMGToneMapPrep(imageType, table); }
