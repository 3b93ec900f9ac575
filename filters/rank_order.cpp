/*
 * Prepares the maximum, minimum, median and dust-and-scratch filters through one shared function.
 * Each entry point brings its own level into range and passes it on with its kind; the kind and
 * the radius then decide the row worker and the traits.
 */
#include "filters/rank_order.h"

#include <zebimg/effects/filters.h>

#include <algorithm>

#include "filters/kernel_params.h"

namespace zeb {
namespace {

bool isExtreme(uint32_t kind) { return kind == IMG_EFFECT_MAXIMUM || kind == IMG_EFFECT_MINIMUM; }

// The worker follows from `effect.kind`, which must be set by then. The level is left for the
// caller to fill in.
IMGKRNPARAMS& IMGKrnCreateRankFilterParams(PreparedEffect& effect, int radius) {
  effect.rowProc = isExtreme(effect.kind) ? IMGKrnMaxMinRows : IMGKrnMedianRows;
  return makeKernelParams(effect, radius);
}

IMGMAPPARAMS* prepareRankFilter(IMG_EFFECT kind, unsigned imageType, int radius, int level) {
  return prepare(kind, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    // Radius 0 becomes 1, and 50 becomes 20. The traits below test the clamped value, so a median
    // asked for with radius 0 counts as the smallest too.
    const int clamped = std::clamp(radius, 1, 20);
    IMGKrnCreateRankFilterParams(effect, clamped).level = level;
    // The smallest median, the maximum and the minimum read their rows where they lie, which saves copying them
    // together.
    effect.traits.readsSourceTiles = (kind == IMG_EFFECT_MEDIAN && clamped == 1) || isExtreme(kind);
    // The medians are taken of every row of a group whole, so a fresh destination is not painted first.
    effect.traits.setsEveryPixel = kind == IMG_EFFECT_MEDIAN || kind == IMG_EFFECT_DUST_SCRATCH;
  });
}

}  // namespace

// An empty region sets no limit. Otherwise each edge is moved into the block: with block columns
// 10 to 20, a region of 15 to 40 gives 15 to 20, and one of 30 to 40 still gives column 20 rather
// than nothing.
tagRECT validPartOf(const tagRECT& block, const tagRECT& region) {
  if (RIPIsRRectEmpty(region)) return block;
  const auto column = [&](int x) { return std::clamp(x, block.left, block.right); };
  const auto row = [&](int y) { return std::clamp(y, block.bottom, block.top); };
  return {column(region.left), row(region.top), column(region.right), row(region.bottom)};
}

}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGKrnMaximumPrep(unsigned imageType, int radius, int percent) {
  return prepareRankFilter(IMG_EFFECT_MAXIMUM, imageType, radius, std::clamp(percent, 1, 100));
}

IMGMAPPARAMS* IMGKrnMinimumPrep(unsigned imageType, int radius, int percent) {
  return prepareRankFilter(IMG_EFFECT_MINIMUM, imageType, radius, std::clamp(percent, 1, 100));
}

IMGMAPPARAMS* IMGKrnMedianPrep(unsigned imageType, int radius) {
  return prepareRankFilter(IMG_EFFECT_MEDIAN, imageType, radius, 100);
}

// Here the level is a sample difference from 0 up, not a percentage that starts at 1.
IMGMAPPARAMS* IMGKrnDustScratchPrep(unsigned imageType, int radius, int threshold) {
  return prepareRankFilter(IMG_EFFECT_DUST_SCRATCH, imageType, radius, std::clamp(threshold, 0, 255));
}
