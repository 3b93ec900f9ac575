// The effects that are a convolution with some kernel.

#include <zebimg/effects/filters.h>

#include <algorithm>
#include <cstdlib>

#include "engine/tile_group.h"
#include "filters/convolution.h"
#include "filters/kernel_params.h"

namespace zeb {
namespace {

// Turns each effect's weights into a list of non-zero taps, with the radius, sums and settings
// that go with it. A Prep passes prepare a callback that hands a weight function to
// IMGKrnCreateConvolveParams, which fills the parameters and then has IMGKrnChooseWorker pick the
// row workers from them. Calls without alpha go through withoutAlpha to whichever alpha worker was
// picked.
constexpr int kMaxRadius = 2;
constexpr int kMaxSide = 2 * kMaxRadius + 1;

// The kernel in which the pixel dx to the right and dy up has the weight `weightAt(dx, dy)`.
template <class WeightAt>
std::vector<KernelTap> kernelOf(WeightAt weightAt) {
  // The fixed order and the dropped zeros make two kernels with the same weights equal under ==,
  // which isExactly relies on.
  std::vector<KernelTap> kernel;
  for (int dy = -kMaxRadius; dy <= kMaxRadius; ++dy) {
    for (int dx = -kMaxRadius; dx <= kMaxRadius; ++dx) {
      if (const int weight = weightAt(dx, dy)) kernel.push_back({dx, dy, weight});
    }
  }
  return kernel;
}

int ringOf(int dx, int dy) { return std::max(std::abs(dx), std::abs(dy)); }

int identityWeight(int dx, int dy) { return ringOf(dx, dy) == 0; }

int sharpenWeight(int dx, int dy) { return ringOf(dx, dy) == 0 ? 9 : ringOf(dx, dy) == 1 ? -1 : 0; }

// The centre, and the outer ring without its corners.
int diffuseWeight(int dx, int dy) { return ringOf(dx, dy) == 0 || (std::abs(dx) == 2) != (std::abs(dy) == 2); }

// The identity kernel leaves both alphas alone.
int copyColors(const TileGroup& group, const TileGroup&, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS&) {
  return forEachStep(0, 0, progress, [&](int) { copySource(group); });
}

constexpr IMGROWALPHAPROC IMGKrnCopyRows = rowAlphaWorker<copyColors>;

// Whatever the alpha form is, it serves without alpha too.
int withoutAlpha(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  EFFECT_DATA own = band;
  return effect.rowAlphaProc(group.dst.data, group.dst.stride, group.src.data, group.src.stride, nullptr, 0, nullptr, 0,
                             &own, progress, &effect);
}

constexpr IMGROWPROC IMGKrnRowsNoAlpha = rowWorker<withoutAlpha>;

// Two kernels have rules of their own, whichever Prep they come from.
void IMGKrnChooseWorker(PreparedEffect& effect, IMGKRNPARAMS& params) {
  // Divisor, offset and kernel must be set by now. A user-defined 9 amid eight -1s, with divisor 1
  // and offset 0, counts as sharpen too; with divisor 2 it does not.
  const auto isExactly = [&](auto weightAt) {
    return params.divisor == 1 && params.offset == 0 && params.kernel == kernelOf(weightAt);
  };
  params.isSharpen = isExactly(sharpenWeight);
  effect.rowProc = IMGKrnRowsNoAlpha;
  effect.rowAlphaProc = isExactly(identityWeight) ? IMGKrnCopyRows : IMGKrnConvolveRows;
}

// The field order matters: IMGKrnUserDefinedLevelPrep fills these by position, and as all are int,
// a swap would still compile.
struct Settings {
  int divisor = 1;
  int offset = 0;
  int level = 100;
  int lightnessOnly = 0;
};

template <class WeightAt>
IMGKRNPARAMS& IMGKrnCreateConvolveParams(PreparedEffect& effect, WeightAt weightAt, const Settings& settings) {
  // The radius starts at 1 and can only grow, so a kernel with just a centre, or with no taps,
  // keeps a 3 x 3 window.
  IMGKRNPARAMS& params = makeKernelParams(effect, 1);
  params.kernel = kernelOf(weightAt);
  for (const KernelTap& tap : params.kernel) {
    params.radius = std::max(params.radius, ringOf(tap.dx, tap.dy));
    params.kernelSum += tap.weight;
    // Widened before abs, because the magnitude of the lowest int does not fit an int.
    params.sumOfMagnitudes += std::abs(int64_t{tap.weight});
  }
  params.divisor = settings.divisor;
  params.offset = settings.offset;
  params.level = settings.level;
  const unsigned type = effect.imageType;
  params.lightnessOnly = settings.lightnessOnly && type != R_IMG_GRAY && type != R_IMG_GRAY16 && type != R_IMG_MASK;
  IMGKrnChooseWorker(effect, params);
  return params;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGKrnUserDefinedPrep(unsigned imageType, int* weights, int divisor, int offset, int lightnessOnly) {
  return IMGKrnUserDefinedLevelPrep(imageType, weights, divisor, offset, lightnessOnly, 100);
}

IMGMAPPARAMS* IMGKrnUserDefinedLevelPrep(unsigned imageType, int* weights, int divisor, int offset, int lightnessOnly,
                                         int level) {
  return prepare(IMG_EFFECT_USER_KERNEL, imageType, [&](PreparedEffect& effect) {
    if (!effect.refuseUnless(weights)) return;
    // The 25 weights run column by column from the left, each from the bottom up: dx = 1, dy = 0
    // reads index (1 + 2) * 5 + 0 + 2 = 17.
    const auto weightAt = [&](int dx, int dy) { return weights[(dx + kMaxRadius) * kMaxSide + dy + kMaxRadius]; };
    IMGKrnCreateConvolveParams(effect, weightAt,
                               {std::max(divisor, 1), offset, std::clamp(level, 0, 100), lightnessOnly});
  });
}

IMGMAPPARAMS* IMGKrnJaggyDespecklePrep(unsigned imageType, int width, int height) {
  width = std::clamp(width, 1, kMaxSide);
  height = std::clamp(height, 1, kMaxSide);
  // An even size reaches one further to the left and down: 4 covers -2 to 1, while 3 covers -1 to
  // 1.
  const auto covers = [](int size, int offset) { return -(size / 2) <= offset && offset < size - size / 2; };
  const auto weightAt = [&](int dx, int dy) {
    // The centre counts twice, so the weights add up to the divisor, width * height + 1: 3 x 3
    // gives eight 1s and a 2, over 10.
    return (covers(width, dx) && covers(height, dy)) + identityWeight(dx, dy);
  };
  return prepare(IMG_EFFECT_JAGGY_DESPECKLE, imageType, [&](PreparedEffect& effect) {
    IMGKrnCreateConvolveParams(effect, weightAt, {.divisor = width * height + 1});
  });
}

IMGMAPPARAMS* IMGKrnSharpenPrep(unsigned imageType, int level, int threshold, int lightnessOnly) {
  return prepare(IMG_EFFECT_SHARPEN, imageType, [&](PreparedEffect& effect) {
    IMGKRNPARAMS& params = IMGKrnCreateConvolveParams(
        effect, sharpenWeight, {.level = std::clamp(level, 1, 100), .lightnessOnly = lightnessOnly});
    params.threshold = std::clamp(threshold, 0, 255);
    params.shiftsQuarter = level == 25;
  });
}

IMGMAPPARAMS* IMGKrnDiffusePrep(unsigned imageType, int level) {
  return prepare(IMG_EFFECT_DIFFUSE, imageType, [&](PreparedEffect& effect) {
    // The centre and 12 of the outer ring's 16 pixels weigh 1 each, so dividing by 13 gives their
    // mean.
    IMGKrnCreateConvolveParams(effect, diffuseWeight, {.divisor = 13, .level = std::clamp(level, 1, 100)});
  });
}
