// Remove moire: a low pass takes the printing screen out of a scan, resampling brings it to the output resolution, and
// a last filter may sharpen it again. Each stage takes over an image and answers the next, or null when it was
// cancelled or no image can have the size that it needs.

#include <zebimg/effects/scan.h>
#include <zebplatform/support/fresh_tiles.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/prepared.h"
#include "engine/progress.h"
#include "engine/routines.h"
#include "scan/resample.h"

namespace zeb {
namespace {

enum Word { kMethod = 1, kLevel = 2, kOutputDpi = 3, kInputDpi = 4 };

constexpr int kStageFailed = 1;

// The first stage may be reading the host's own image, which this then does not own.
using StageImage = std::shared_ptr<_RIMAGE>;

StageImage borrowed(_RIMAGE* image) { return {StageImage(), image}; }

struct Plan {
  std::optional<IMG_SCAN_MOIRE_MODE> lowPass;
  int resamplingSteps;
  bool blursByRoundTrip;  // When the resolution does not change.
  bool sharpens;
  int progressJobs;  // The low pass counts for the first half of them.
};

Plan planFor(int method, int level) {
  constexpr int kLowestLevel = 5;
  static constexpr Plan kGentle[] = {
      {IMG_MOIRE_LOW_PASS_3X3, 1, false, true, 2},   // Up to level 5
      {IMG_MOIRE_LOW_PASS_3X3, 1, false, false, 1},  // 6
      {std::nullopt, 2, true, false, 1},             // 7
      {std::nullopt, 3, true, false, 1},             // 8
      {IMG_MOIRE_LOW_PASS_3X3, 2, true, false, 4},   // 9
      {IMG_MOIRE_LOW_PASS_3X3, 3, true, false, 4},   // 10
      {IMG_MOIRE_LOW_PASS_3X3, 0, false, false, 4},  // From 11 on
  };
  static constexpr Plan kStrong[] = {
      {IMG_MOIRE_LOW_PASS_5X5, 1, false, true, 4},   // Up to level 5
      {IMG_MOIRE_LOW_PASS_5X5, 1, false, false, 1},  // 6
      {IMG_MOIRE_LOW_PASS_5X5, 2, true, false, 4},   // 7
      {IMG_MOIRE_LOW_PASS_5X5, 3, true, false, 4},   // 8
      {IMG_MOIRE_LOW_PASS_3X3, 1, true, false, 4},   // 9
      {IMG_MOIRE_LOW_PASS_3X3, 2, true, false, 4},   // From 10 on
  };
  const auto plans = method == IMG_REMOVE_MOIRE_GENTLE ? std::span<const Plan>(kGentle) : kStrong;
  return plans[std::min<size_t>(std::max(level, kLowestLevel) - kLowestLevel, plans.size() - 1)];
}

// Only the horizontal resolution counts, so the stages' images keep no other.
int dpiOf(const _RIMAGE* image) { return static_cast<int>(RIPGetHRes(image) / double{RIP_RESOLUTION_PER_DPI} + 0.5); }

ImageHandle makeImageLike(const _RIMAGE* model, int width, int height) {
  return makeImage(RIPGetImageType(model), width, height, RIP_TILED, RIPGetHRes(model));
}

StageImage scaled(const _RIMAGE* image, const tagRECT& from, int64_t width, int64_t height, RIP_STRETCH_MODE mode) {
  if (RIPIsRRectEmpty(from) || !isImageSize(width, height)) return nullptr;
  StageImage result = makeImageLike(image, static_cast<int>(width), static_cast<int>(height));
  stretchOnto(result.get(), image, from, mode);
  return result;
}

StageImage IMGResampleToDpi(StageImage image, int targetDpi) {
  const int dpi = image ? dpiOf(image.get()) : 0;
  if (dpi <= 0 || std::abs(dpi - targetDpi) < 2) return image;

  const tagRECT whole = RIPGetImageRect(image.get());
  StageImage result = scaled(image.get(), whole, int64_t{whole.width()} * targetDpi / dpi,
                             int64_t{whole.height()} * targetDpi / dpi, RIP_STRETCH_SMOOTH);
  if (result) RIPSetHRes(result.get(), static_cast<int>(RIPGetHRes(image.get()) * (1.0 * targetDpi / dpi)));
  return result;
}

// Up by a tenth and down again.
StageImage IMGResampleRoundTrip(StageImage image, int dpi) {
  return IMGResampleToDpi(IMGResampleToDpi(std::move(image), static_cast<int>(dpi * 1.1)), dpi);
}

StageImage resampled(StageImage image, const Plan& plan, int outputDpi) {
  if (!image || plan.resamplingSteps == 0) return image;
  const int dpi = dpiOf(image.get());
  if (plan.blursByRoundTrip && dpi == outputDpi) return IMGResampleRoundTrip(std::move(image), dpi);

  const int stride = (dpi - outputDpi) / plan.resamplingSteps;
  for (int step = 1; step < plan.resamplingSteps; ++step) {
    image = IMGResampleToDpi(std::move(image), dpi - step * stride);
  }
  return IMGResampleToDpi(std::move(image), outputDpi);
}

StageImage IMGScanMoireImage(StageImage image, IMG_SCAN_MOIRE_MODE mode, int level, IMGPROGRESS* progress) {
  if (!image) return nullptr;
  const EffectHandle filter(require(IMGScanMoirePrep(RIPGetImageType(image.get()), mode, std::clamp(level, 0, 10))));
  StageImage filtered = makeImageLike(image.get(), RIPGetWidth(image.get()), RIPGetHeight(image.get()));
  EFFECT_DATA run = wholeImageRun(image.get(), filtered.get(), {}, {});
  const int result = IMGDoImageEx(&run, filter.get(), progress);
  require(result != IMG_ERR_MEMORY);
  return result == IMG_OK ? filtered : nullptr;
}

StageImage descreened(StageImage image, const IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  const int level = effect.effectWords[kLevel];
  const Plan plan = planFor(effect.effectWords[kMethod], level);
  ProgressScope scope(progress, plan.progressJobs);

  scope.widen((plan.progressJobs + 1) / 2);
  if (plan.lowPass) image = IMGScanMoireImage(std::move(image), *plan.lowPass, level, progress);
  image = resampled(std::move(image), plan, effect.effectWords[kOutputDpi]);
  if (!plan.sharpens) return image;

  scope.advance();
  scope.widen(plan.progressJobs / 2);
  return IMGScanMoireImage(std::move(image), IMG_MOIRE_BY_AMOUNT, level, progress);
}

// One axis of the way from the result into the destination.
struct Placement {
  int from;
  int to;
  int length;
};

// Where the run's rectangles start along one axis, and their lengths.
struct Axis {
  Placement placement(double ratio, int shift) const {
    const bool showsAllOfRegion = destinationLength > regionLength;
    const int first = (showsAllOfRegion ? std::max(bounds, region) : area) - (taken >= 2 ? taken : 0);
    const int length = static_cast<int>(ratio * std::min(destinationLength, regionLength));
    const int to = showsAllOfRegion && ratio == 1 ? region - area : (destinationLength - length) / 2;
    return {static_cast<int>(ratio * (shift + first)), std::max(to, 0), length};
  }

  int area, bounds, region, taken;
  int regionLength, destinationLength;
};

void place(const _RIMAGE* result, const EFFECT_DATA& run, const tagRECT& taken, double ratio, int shift) {
  const tagRECT &area = run.srcRect, &bounds = run.srcBounds, &region = run.srcRegion;
  const tagRECT whole = RIPGetImageRect(run.dstImage);
  const Axis across{area.left, bounds.left, region.left, taken.left, region.width(), whole.width()};
  const Axis up{area.bottom, bounds.bottom, region.bottom, taken.bottom, region.height(), whole.height()};
  const Placement x = across.placement(ratio, shift), y = up.placement(ratio, 0);
  const tagRECT target = tagRECT::at(x.to, y.to, x.length, y.length);

  // Memory stays with its tile, so once the tiles are open nothing can fail when the old picture is gone.
  FreshTiles opened(run.dstImage, target);
  require(RIPMemsetData(run.dstImage, 255));
  // The copy leaves out what falls outside either image.
  require(IMGBlitRect(run.dstImage, target, result, x.from, y.from, RIP_ROP_COPY_RAW));
}

int IMGRemoveMoireImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  const int32_t* words = effect->effectWords;
  if (RIPIsRRectEmpty(run->srcRegion)) return IMG_ERR_UNSUPPORTED;
  if (std::abs(dpiOf(run->srcImage) - words[kInputDpi]) > 2) {
    RIPSetHRes(run->srcImage, words[kInputDpi] * RIP_RESOLUTION_PER_DPI);
    RIPSetVRes(run->srcImage, words[kInputDpi] * RIP_RESOLUTION_PER_DPI);
  }

  const bool isWhole = run->srcBounds == RIPGetImageRect(run->srcImage);
  const tagRECT taken = isWhole ? run->srcBounds : run->srcRegion;
  StageImage image = isWhole ? borrowed(run->srcImage)
                             : scaled(run->srcImage, taken, taken.width(), taken.height(), RIP_STRETCH_NEAREST);
  image = descreened(std::move(image), *effect, progress);
  if (!image) return kStageFailed;

  // The low passes move the picture to the right. Dropping its first column takes some of that back, and so does
  // starting one further in where a part of the source went through the larger one.
  const int shift = !isWhole && planFor(words[kMethod], words[kLevel]).lowPass == IMG_MOIRE_LOW_PASS_5X5;
  const double ratio = 1.0 * words[kOutputDpi] / words[kInputDpi];
  tagRECT kept = RIPGetImageRect(image.get());
  kept.left = 1;
  image = scaled(image.get(), kept, shift + static_cast<int64_t>(ratio * taken.width()),
                 static_cast<int64_t>(ratio * taken.height()), RIP_STRETCH_NEAREST);
  if (!image) return IMG_ERR_MEMORY;

  place(image.get(), *run, taken, ratio, shift);
  return IMG_OK;
}

// The limits keep resolutions within 32 bits, and the work in proportion to the picture.
bool areServed(unsigned outputDpi, unsigned inputDpi) {
  return std::min(outputDpi, inputDpi) > 0 && std::max(outputDpi, inputDpi) <= IMG_REMOVE_MOIRE_MAX_DPI &&
         outputDpi <= inputDpi * IMG_REMOVE_MOIRE_MAX_ENLARGEMENT;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGRemoveMoirePrep(unsigned imageType, int method, int level, unsigned outputDpi, unsigned inputDpi) {
  return prepare(IMG_EFFECT_NONE, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType) || !planFor(method, level).lowPass);
    effect.refuseUnless(areServed(outputDpi, inputDpi));
    effect.effectWords[kMethod] = method;
    effect.effectWords[kLevel] = level;
    effect.effectWords[kOutputDpi] = static_cast<int32_t>(outputDpi);
    effect.effectWords[kInputDpi] = static_cast<int32_t>(inputDpi);
    effect.imageProc = IMGRemoveMoireImage;
    effect.traits.reach = Reach::kWholeImages;
  });
}
