// Map object: the way in to the sphere and the two cylinders.

#include "distort/map_object.h"

#include "distort/frame.h"
#include "distort/wire_point.h"

namespace zeb {
namespace {

struct Words {
  int32_t unused0, percent, mode, quality, centreX, centreY, sphereNearest, unused7;
};

int clampedPercent(int percent) { return std::clamp(percent, -100, 100); }

bool isMode(uint32_t mode) { return mode <= IMG_MAP_SPHERE; }

Axis axisOf(uint32_t mode) { return mode == IMG_MAP_ROWS ? Axis::kRows : Axis::kColumns; }

// The host may change the words after the Prep, so they are checked at each run, before it is split; the function
// asks too, for a record whose host has put in workers of its own, which runs it on the calling thread alone.
int refusalOfWords(const EFFECT_DATA&, const IMGMAPPARAMS& effect) {
  const auto words = wordsOf<Words>(effect);
  if (!isMode(words.mode)) return IMG_ERR_UNSUPPORTED;
  const bool isQuality = IMG_CYLINDER_NEAREST <= words.quality && words.quality <= IMG_CYLINDER_THREE_LINES;
  return words.mode == IMG_MAP_SPHERE || isQuality ? IMG_OK : IMG_ERR_UNSUPPORTED;
}

int IMGMapObjectImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  if (const int code = refusalOfWords(*run, *effect); code != IMG_OK) return code;
  const auto words = wordsOf<Words>(*effect);
  const int percent = clampedPercent(words.percent);
  if (words.mode != IMG_MAP_SPHERE) return mapOntoCylinder(*run, progress, percent, axisOf(words.mode), words.quality);
  return mapOntoSphere(*run, progress, percent, pointAt(words.centreX, words.centreY),
                       words.sphereNearest == IMG_SAMPLE_BY_AREA);
}

void reset(MAPOBJECTWIREFRAME& wire) {
  if (wire.mode == IMG_MAP_SPHERE) {
    wire.sphereTable = nullptr;
  } else {
    wire.cylinderFlag = 0;
  }
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGMapObjectPrep(unsigned imageType, int percent, int centreX, int centreY, int mode, int sphereValue,
                               int rowsValue, int columnsValue, int quality, int sphereNearest) {
  const bool isSphere = mode == sphereValue;
  if (!isSphere && mode != rowsValue && mode != columnsValue) return nullptr;
  const IMG_EFFECT kind = isSphere ? IMG_EFFECT_MAP_SPHERE : IMG_EFFECT_MAP_CYLINDER;
  return prepareDistortion(kind, imageType, IMGMapObjectImage, [&](PreparedEffect& effect) {
    effect.traits.refusalFor = refusalOfWords;
    effect.srcRectProc = IMGSourceRectIdentity;
    const int32_t ourMode = isSphere ? IMG_MAP_SPHERE : mode == rowsValue ? IMG_MAP_ROWS : IMG_MAP_COLUMNS;
    setWords(effect, Words{0, percent, ourMode, quality, centreX, centreY, sphereNearest});
  });
}

int IMGMapObjectWireframePoint(int x, int y, double* outX, double* outY, tagRECT* bounds, tagRECT*, _RIMAGE*,
                               void* state) {
  if (state && !isMode(static_cast<MAPOBJECTWIREFRAME*>(state)->mode)) return 0;
  return moveWirePoint<MAPOBJECTWIREFRAME>(outX, outY, bounds, state, reset, [&](MAPOBJECTWIREFRAME& wire) {
    wire.percent = clampedPercent(wire.percent);
    return wire.mode == IMG_MAP_SPHERE ? movedOnSphere(pointAt(x, y), wire, *bounds)
                                       : movedOnCylinder(pointAt(x, y), wire, *bounds, axisOf(wire.mode));
  });
}
