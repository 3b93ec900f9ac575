// Exposure: one of four fixed curves on every sample.

#include <zebimg/effects/tone.h>

#include <array>
#include <cmath>

#include "tone/xlate.h"

namespace zeb {
namespace {

struct EXPOSUREPARAMS : EFFECTPARAMS {
  std::array<uint8_t, 256> table{};
};

int thousandths(double value) { return static_cast<int>(std::lround(1000 * value)); }
// Taking at least 1 avoids the logarithm of 0, so samples 0 and 1 come out alike.
int logOf(int sample) { return thousandths(std::log10(std::max(sample, 1))); }
int powerOf(int sample) { return thousandths(std::pow(sample, 5.0 / 9.0)); }

// The result can exceed 255 and needs saturating: a quarter more turns 205 into 256.
int exposed(int sample, int level) {
  switch (level) {
    case IMG_EXPOSURE_QUARTER_MORE: return sample + sample / 4;
    case IMG_EXPOSURE_HALF_MORE: return sample + sample / 2;
    // Logarithms are in thousandths. Sample 0 gives (2525000 - 2407 * 1010) * 255 / 2500 / 1000 =
    // 9, so black is lifted, and 255 gives 257.
    case IMG_EXPOSURE_LOGARITHMIC: return (2525000 - (logOf(255) - logOf(sample)) * 1010) * 255 / 2500 / 1000;
    // Multiplying before dividing keeps the precision: 255 gives 1111 * 255 / 1000 = 283.
    default: return powerOf(sample) * 1111 / powerOf(255) * 255 / 1000;
  }
}

int expose(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  return mapThroughOneCurve(group, effect.imageType, paramsOf<EXPOSUREPARAMS>(effect).table.data(), progress);
}

constexpr IMGROWPROC IMGExposureRows = rowWorker<expose>;

// The table returned is still all zeros, and the caller must fill it before the effect runs.
EXPOSUREPARAMS& IMGExposureCreateParams(PreparedEffect& effect) {
  effect.planes = RIPGetNumPlanesFromType(effect.imageType);
  effect.rowProc = IMGExposureRows;
  effect.srcRectProc = IMGSourceRectIdentity;
  return effect.makeParams<EXPOSUREPARAMS>();
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGExposurePrep(unsigned imageType, int level) {
  // A level out of range becomes the nearest end and is not refused.
  level = std::clamp<int>(level, IMG_EXPOSURE_QUARTER_MORE, IMG_EXPOSURE_POWER);
  return prepare(IMG_EFFECT_NONE, imageType, [&](PreparedEffect& effect) {
    auto& table = IMGExposureCreateParams(effect).table;
    // The curve is worked out here once for each sample value, so the rows only need look-ups.
    for (int sample = 0; sample < 256; ++sample) table[sample] = saturate(exposed(sample, level));
  });
}
