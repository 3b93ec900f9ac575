// Add noise. Every pixel takes one draw, which decides whether it changes; a kind of noise then says by how much.
// The number and order of the draws are part of the result, since all pixels of a band share one sequence.

#include <zebimg/effects/filters.h>
#include <zebplatform/random.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/prepared.h"
#include "engine/routines.h"
#include "engine/tile_group.h"
#include "filters/noise_distribution.h"

namespace zeb {
namespace {

enum Word { kNoiseKind = 0, kStrength = 1, kThreshold = 2, kColorMode = 4 };

struct ADDNOISEPARAMS final : EFFECTPARAMS {
  std::vector<uint8_t> colourBytes;
};

// 0 to `MTRandom::kMax` - 1.
int draw(MTRandom& random) {
  const int value = random.next();
  return value == MTRandom::kMax ? 0 : value;
}

// A kind of noise turns a draw into an amount. `kTestBits` are those of a pixel's first draw that are held against the
// threshold, and `kReusesTestDraw` says whether that draw also gives the first amount.

struct Gaussian {
  static constexpr int kTestBits = 127;
  static constexpr bool kReusesTestDraw = true;

  static int amount(int drawn, const IMGMAPPARAMS& effect) {
    const int position = 2 * (drawn * kDistributionSize / MTRandom::kMax);
    const int sign = 1 - 2 * (position / kDistributionSize);
    const float share = static_cast<const float*>(effect.table2)[position % kDistributionSize] / kDistributionSize;
    const float exact = effect.effectWords[kStrength] * (sign * share);
    // Cut off towards zero, except that the upper half of the first step counts as 1.
    return static_cast<int>(exact) + (exact >= 0.5f && exact < 1);
  }
};

struct Uniform {
  static constexpr int kTestBits = 127;
  static constexpr bool kReusesTestDraw = false;

  static int amount(int drawn, const IMGMAPPARAMS& effect) {
    return ((drawn & 255) - 128) * effect.effectWords[kStrength] >> 7;
  }
};

struct Spike {
  static constexpr int kTestBits = 255;
  static constexpr bool kReusesTestDraw = true;

  static int amount(int drawn, const IMGMAPPARAMS& effect) {
    constexpr int kFirstDark = 234, kFirstLight = 245;
    const int lot = drawn >> 7;
    return lot < kFirstDark ? 0 : effect.effectWords[kStrength] * (lot < kFirstLight ? -255 : 255) >> 8;
  }
};

// An amount that is common to a pixel's samples moves the first `Moved` of them.
template <class Noise, int Planes, int Moved>
void addNoiseToRow(std::span<uint8_t> row, const IMGMAPPARAMS& effect) {
  const int threshold = effect.effectWords[kThreshold], colorMode = effect.effectWords[kColorMode];
  const uint8_t* color = paramsOf<ADDNOISEPARAMS>(effect).colourBytes.data();
  MTRandom random;
  for (uint8_t* pixel = row.data(); pixel != row.data() + row.size(); pixel += Planes) {
    const int test = draw(random);
    if ((test & Noise::kTestBits) > threshold) continue;

    const int amount = Noise::amount(Noise::kReusesTestDraw ? test : draw(random), effect);
    if (colorMode == IMG_NOISE_COLOR_SINGLE) {
      const int pull = std::abs(amount);
      for (int p = 0; p < Planes; ++p) pixel[p] = ((255 - pull) * pixel[p] + pull * color[p]) >> 8;
    } else if (colorMode == IMG_NOISE_COLOR_RANDOM) {
      pixel[0] = saturate(pixel[0] + amount);
      for (int p = 1; p < Planes; ++p) pixel[p] = saturate(pixel[p] + Noise::amount(draw(random), effect));
    } else {
      for (int p = 0; p < Moved; ++p) pixel[p] = saturate(pixel[p] + amount);
    }
  }
}

template <class Noise, int Planes, int Moved = Planes>
int addNoise(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    copy(out, group.sourceRow(y));
    addNoiseToRow<Noise, Planes, Moved>(out, effect);
  });
}

// The row workers, one for each kind of noise and layout of samples: IMGAddNoise<Gaussian, 1> and so on, where a Lab
// pixel moves only its first sample.
template <class Noise, int Planes, int Moved = Planes>
constexpr IMGROWPROC IMGAddNoise = rowWorker<addNoise<Noise, Planes, Moved>>;

template <class Noise>
IMGROWPROC workerFor(unsigned type) {
  if (type == R_IMG_RGB) return IMGAddNoise<Noise, 3>;
  if (type == R_IMG_LAB) return IMGAddNoise<Noise, 3, 1>;
  return type == R_IMG_CMYK ? IMGAddNoise<Noise, 4> : IMGAddNoise<Noise, 1>;
}

// Calls `work(Noise{})` for a kind of noise.
template <class Work>
void withNoise(int kind, Work&& work) {
  if (kind == IMG_NOISE_GAUSSIAN) return work(Gaussian{});
  if (kind == IMG_NOISE_UNIFORM) return work(Uniform{});
  work(Spike{});
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGAddNoisePrep(unsigned imageType, int noiseKind, int colorMode, int level, int density,
                              CLR_COLORSPEC color, const ColorSystem::ColorContext& context) {
  return prepare(IMG_EFFECT_ADD_NOISE, imageType, [&](PreparedEffect& effect) {
    withNoise(noiseKind, [&]<class Noise>(Noise) {
      if (effect.refuseUnless(hasByteSamples(imageType))) effect.rowProc = workerFor<Noise>(imageType);
      effect.effectWords[kThreshold] = std::clamp(density, 1, 100) * Noise::kTestBits / 100;
    });
    effect.srcRectProc = IMGSourceRectIdentity;
    effect.traits.reach = Reach::kOwnPixel;
    effect.traits.dependsOnSplit = true;
    effect.effectWords[kNoiseKind] = noiseKind;
    effect.effectWords[kStrength] = std::clamp(level, 0, 100) * 128 / 100;
    effect.effectWords[kColorMode] = colorMode;

    if (noiseKind == IMG_NOISE_GAUSSIAN) {
      const std::span<float> distribution = makeTable<float>(effect.table1, kDistributionSize);
      fillDistribution(distribution);
      fillInverse(makeTable<float>(effect.table2, kDistributionSize), distribution);
    }

    std::vector<uint8_t>& colorBytes = effect.makeParams<ADDNOISEPARAMS>().colourBytes;
    colorBytes.resize(RIPGetNumPlanesFromType(imageType));
    if (colorMode == IMG_NOISE_COLOR_SINGLE) IMGColorSpecToPixel(context, color, colorBytes.data(), imageType);
  });
}
