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
int addNoiseRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band,
                 IMGPROGRESS* progress, IMGMAPPARAMS* effect) {
  const TileGroup group(dst, dstStride, src, srcStride, *band, *effect);
  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    copy(out, group.sourceRow(y));
    addNoiseToRow<Noise, Planes, Moved>(out, *effect);
  });
}

constexpr IMGROWPROC IMGAddNoiseGaussian1 = addNoiseRows<Gaussian, 1>;
constexpr IMGROWPROC IMGAddNoiseGaussian3 = addNoiseRows<Gaussian, 3>;
constexpr IMGROWPROC IMGAddNoiseGaussianLab = addNoiseRows<Gaussian, 3, 1>;
constexpr IMGROWPROC IMGAddNoiseGaussian4 = addNoiseRows<Gaussian, 4>;
constexpr IMGROWPROC IMGAddNoiseUniform1 = addNoiseRows<Uniform, 1>;
constexpr IMGROWPROC IMGAddNoiseUniform3 = addNoiseRows<Uniform, 3>;
constexpr IMGROWPROC IMGAddNoiseUniformLab = addNoiseRows<Uniform, 3, 1>;
constexpr IMGROWPROC IMGAddNoiseUniform4 = addNoiseRows<Uniform, 4>;
constexpr IMGROWPROC IMGAddNoiseSpike1 = addNoiseRows<Spike, 1>;
constexpr IMGROWPROC IMGAddNoiseSpike3 = addNoiseRows<Spike, 3>;
constexpr IMGROWPROC IMGAddNoiseSpikeLab = addNoiseRows<Spike, 3, 1>;
constexpr IMGROWPROC IMGAddNoiseSpike4 = addNoiseRows<Spike, 4>;

struct NoiseWorkers {
  IMGROWPROC forType(unsigned type) const {
    if (type == R_IMG_RGB) return rgb;
    if (type == R_IMG_LAB) return lab;
    return type == R_IMG_CMYK ? cmyk : onePlane;
  }

  int testBits;
  IMGROWPROC onePlane, rgb, lab, cmyk;
};

NoiseWorkers workersFor(int noiseKind) {
  if (noiseKind == IMG_NOISE_GAUSSIAN) {
    return {Gaussian::kTestBits, IMGAddNoiseGaussian1, IMGAddNoiseGaussian3, IMGAddNoiseGaussianLab,
            IMGAddNoiseGaussian4};
  }
  if (noiseKind == IMG_NOISE_UNIFORM) {
    return {Uniform::kTestBits, IMGAddNoiseUniform1, IMGAddNoiseUniform3, IMGAddNoiseUniformLab, IMGAddNoiseUniform4};
  }
  return {Spike::kTestBits, IMGAddNoiseSpike1, IMGAddNoiseSpike3, IMGAddNoiseSpikeLab, IMGAddNoiseSpike4};
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGAddNoisePrep(unsigned imageType, int noiseKind, int colorMode, int level, int density,
                              CLR_COLORSPEC color, const ColorSystem::ColorContext& context) {
  return prepare(IMG_EFFECT_ADD_NOISE, imageType, [&](PreparedEffect& effect) {
    const NoiseWorkers workers = workersFor(noiseKind);
    if (effect.refuseUnless(hasByteSamples(imageType))) effect.rowProc = workers.forType(imageType);
    effect.srcRectProc = IMGSourceRectIdentity;
    effect.traits.reach = Reach::kOwnPixel;
    effect.traits.dependsOnSplit = true;
    effect.effectWords[kNoiseKind] = noiseKind;
    effect.effectWords[kStrength] = std::clamp(level, 0, 100) * 128 / 100;
    effect.effectWords[kThreshold] = std::clamp(density, 1, 100) * workers.testBits / 100;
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
