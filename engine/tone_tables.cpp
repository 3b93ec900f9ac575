/*
 * Builds a 256-level style of lookup effect in two steps: a caller's function fills a fresh table,
 * then the equalize Prep wraps it. The levels effect fills its table from limits and, if
 * automatic, a histogram; the sample effect fills it from pairs of colours. Both hand over to one
 * helper that settles who owns the table.
 */
#include "engine/tone_tables.h"

#include "engine/prepared.h"
#include "engine/routines.h"

namespace zeb {
namespace {

// A tone map that owns its table, which `build(table)` fills.
template <class Build>
IMGMAPPARAMS* prepareOwnToneMap(unsigned type, Build&& build) {
  // The handle frees the table if `build` throws or the Prep answers null; it lets go only once
  // the effect has the pointer.
  Handle<void, std::free> memory(require(std::calloc(IMG_TONE_TABLE_SIZE, 1)));
  auto* table = static_cast<uint8_t*>(memory.get());
  build(table);
  IMGMAPPARAMS* effect = IMGEqualizePrep(type, table);
  if (effect) effect->table1 = memory.release();
  return effect;
}

CLR_MODEL curveModelOf(unsigned type) {
  if (type == R_IMG_CMYK) return CLR_CMYK255;
  // A paletted type is kept out of the gray case even if it has one plane.
  return RIPGetTrueNumPlanesFromType(type) == 1 && type != R_IMG_PALETTED ? CLR_GRAY : CLR_RGB;
}

}  // namespace

IMGMAPPARAMS* prepareLevels(const LevelsParams& p, const Request& request) {
  int32_t histogram[RIP_HISTOGRAM_SIZE] = {};
  // A source is needed even when not automatic; the histogram then stays all zero.
  if (!request.source || (p.automatic && !RIPHistogram(request.source, &request.bounds, histogram))) return nullptr;
  return prepareOwnToneMap(request.type, [&](uint8_t* table) {
    IMGBuildXlateEqualize(request.type, histogram, table, p.inLow, p.inHigh, p.outLow, p.outHigh, p.gamma, p.spare,
                          p.automatic, p.clipHigh, p.clipLow);
  });
}

IMGMAPPARAMS* prepareSampleTarget(SampleTargetParams& p, const Request& request) {
  if (!request.destination || request.type == R_IMG_LAB) return nullptr;
  const CLR_MODEL model = curveModelOf(RIPGetImageType(request.destination));
  const auto convertPair = [&](int isUsed, CLR_COLORSPEC& sample, CLR_COLORSPEC& target) {
    // Both colours are converted before `isUsed` is looked at, so an unused pair is converted too,
    // but only a used pair can fail the call.
    const bool hasSample = convertInPlace(sample, model, request.context);
    const bool hasTarget = convertInPlace(target, model, request.context);
    return !isUsed || (hasSample && hasTarget);
  };
  if (!convertPair(p.useShadows, p.shadowSample, p.shadowTarget) ||
      !convertPair(p.useMidtones, p.midtoneSample, p.midtoneTarget) ||
      !convertPair(p.useHighlights, p.highlightSample, p.highlightTarget)) {
    return nullptr;
  }
  return prepareOwnToneMap(request.type, [&](uint8_t* table) {
    BuildXlateSampleTarget(request.type, p.allChannels == 1 ? IMG_ALL_CHANNELS : p.channel, p.useShadows,
                           p.shadowSample, p.shadowTarget, p.useMidtones, p.midtoneSample, p.midtoneTarget,
                           p.useHighlights, p.highlightSample, p.highlightTarget, table);
  });
}

}  // namespace zeb
