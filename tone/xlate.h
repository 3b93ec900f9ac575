// The mechanism of the table effects: a Prep computes one curve for each of red, green and blue, and one row worker
// passes every sample through its channel's curve.
#pragma once

#include <cstdint>

#include "engine/prepared.h"
#include "engine/tile_group.h"

namespace zeb {

/// The curves in the order of their tables.
enum Curve { kRedCurve, kGreenCurve, kBlueCurve };

/// Passes each sample of a group through its channel's curve of 256 bytes; `curves` lie one after the other in logical
/// order. A 16-bit sample goes by its 8-bit equivalent. Answers `IMG_OK` or `IMG_CANCELLED`.
int mapThroughCurves(const TileGroup& group, unsigned imageType, const uint8_t* curves, IMGPROGRESS* progress);

/// The same with one curve for all channels.
int mapThroughOneCurve(const TileGroup& group, unsigned imageType, const uint8_t* curve, IMGPROGRESS* progress);

/// The types whose samples are amounts of light or ink: all but the paletted and the one-bit type.
constexpr bool hasContinuousTone(unsigned type) {
  return has16BitSamples(type) || (hasByteSamples(type) && type != R_IMG_PALETTED);
}

/// Gives the record its zero-filled tables, one after the other with an entry for each sample value, and the worker.
void* IMGXlateCreateParams(PreparedEffect& effect);

/// A Prep whose tables hold `value(curve, sample, fullScale)`, clamped to the samples' range.
template <class Value>
IMGMAPPARAMS* prepareCurves(unsigned imageType, Value&& value) {
  return prepare(IMG_EFFECT_NONE, imageType, [&](PreparedEffect& effect) {
    const auto fill = [&]<class Sample>(Sample* entry) {
      for (const Curve curve : {kRedCurve, kGreenCurve, kBlueCurve}) {
        for (int i = 0; i <= kFullScale<Sample>; ++i) *entry++ = saturate<Sample>(value(curve, i, kFullScale<Sample>));
      }
    };
    void* tables = IMGXlateCreateParams(effect);
    has16BitSamples(imageType) ? fill(static_cast<uint16_t*>(tables)) : fill(static_cast<uint8_t*>(tables));
  });
}

}  // namespace zeb
