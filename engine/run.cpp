// The way into every run: what can be refused is refused here, before a byte is written, and the rest is handed to the
// effect with rectangles that lie inside their images and a source that its own writing cannot disturb.

#include "engine/run.h"

#include <zebplatform/random.h>

#include "engine/bands.h"
#include "engine/chain.h"
#include "engine/destination_walk.h"
#include "engine/prepared.h"

namespace zeb {
namespace {

// Null for the band path.
IMGIMAGEPROC wholeImageFunction(const IMGMAPPARAMS& effect, const EFFECT_DATA& run) {
  if (effect.isChain == 1) return runChain;
  return effect.imageAlphaProc && RIPGetAlpha(run.srcImage) ? effect.imageAlphaProc : effect.imageProc;
}

bool fitSourceRectangles(EFFECT_DATA& run) {
  const tagRECT source = RIPGetImageRect(run.srcImage);
  run.srcBounds = RIPIntersectRRect(run.srcBounds, source);
  run.srcRegion = run.srcRegion == RIP_EMPTY_RECT ? run.srcBounds : RIPIntersectRRect(run.srcRegion, source);
  if (RIPIsRRectEmpty(run.srcRect)) run.srcRect = RIP_EMPTY_RECT;
  return run.srcRect == RIP_EMPTY_RECT || source.contains(run.srcRect);
}

bool needsCopyOfSource(const EFFECT_DATA& run, Reach reach) {
  if (run.dstImage == RIPGetAlpha(run.srcImage)) return true;
  return run.dstImage == run.srcImage && (reach != Reach::kOwnPixel || run.srcRect != run.dstRect);
}

// Whether the row workers see the destination as their source, and take a tile of one colour as one pixel.
bool takesTileColors(const EFFECT_DATA& run, const RunPlan& plan, const EffectTraits& traits) {
  const bool readsDestination = run.srcImage == run.dstImage && !plan.copiesSource;
  return readsDestination && traits.reach == Reach::kOwnPixel && !traits.dependsOnSplit;
}

// Which worker the groups take is known before the split, so that a missing one is refused on any processor count.
bool hasItsWorker(const EFFECT_DATA& run, const IMGMAPPARAMS& effect, const RunPlan& plan) {
  if (!bothHaveAlpha(run)) return plan.traits.alphaFromSource || effect.rowProc;
  // With alpha on both images only the pixels under the destination's alpha are computed, by the alpha worker.
  const tagRECT underAlpha = RIPIntersectRRect(run.dstRect, *RIPGetAlphaRectPtr(run.dstImage));
  return effect.rowAlphaProc || RIPIsRRectEmpty(underAlpha);
}

RunPlan answering(int code) { return {.answer = code}; }

int refusalOfEffect(const EffectTraits& traits, const EFFECT_DATA& run, const IMGMAPPARAMS& effect) {
  return traits.refusalFor ? traits.refusalFor(run, effect) : IMG_OK;
}

// Refuses what cannot be done, brings the rectangles into the form that the workers rely on, and settles the route,
// the copy of the source, the band runner and the pieces. The rest of the run follows what this says.
RunPlan planRun(EFFECT_DATA& run, IMGMAPPARAMS& effect) {
  const EffectTraits traits = traitsOf(effect);
  if (traits.refusal != IMG_OK) return answering(traits.refusal);
  if (!traits.takesAnyDestinationType && RIPGetBitsPerPlane(run.dstImage) != RIPGetBitsPerPlane(run.srcImage)) {
    return answering(IMG_ERR_UNSUPPORTED);
  }

  RunPlan plan{.imageProc = wholeImageFunction(effect, run), .traits = traits};
  EffectTraits& own = plan.traits;
  own.alphaFromSource = own.alphaFromSource && effect.rowAlphaProc && RIPGetAlpha(run.srcImage);
  own.readsSourceTiles = own.readsSourceTiles && !plan.imageProc;
  own.setsEveryPixel = own.setsEveryPixel && !plan.imageProc && !own.alphaFromSource && !bothHaveAlpha(run);
  if (plan.imageProc && traits.reach == Reach::kWholeImages) {
    run.dstRect = RIPIntersectRRect(run.dstRect, RIPGetImageRect(run.dstImage));
    if (!fitSourceRectangles(run)) return answering(IMG_ERR_UNSUPPORTED);
    if (const int code = refusalOfEffect(traits, run, effect); code != IMG_OK) return answering(code);
    plan.runner = runWholeImage;
    plan.pieces = Pieces(run, traits);
    return plan;
  }

  EFFECT_DATA fitted = run;
  if (!fitRectangles(fitted)) return answering(IMG_ERR_UNSUPPORTED);
  if (RIPIsRRectEmpty(fitted.dstRect)) return answering(IMG_OK);
  if (traits.reach != Reach::kOwnPixel && RIPIsRRectEmpty(fitted.srcBounds)) {
    return answering(IMG_ERR_UNSUPPORTED);
  }

  if (plan.imageProc) {
    // A whole-image function sees its two rectangles whole, as it sizes its work by them, and writes only inside its
    // image. What it may read is cut to the source.
    run.srcBounds = fitted.srcBounds;
    run.srcRegion = fitted.srcRegion;
    plan.copied = traits.reach == Reach::kSourceArea
                      ? run.srcRect
                      : RIPUnionRRect(RIPGetImageRect(run.srcImage), *RIPGetAlphaRectPtr(run.srcImage));
  } else {
    run = fitted;
    if (!effect.srcRectProc || RIPGetImageType(run.srcImage) == R_IMG_BW) return answering(IMG_ERR_UNSUPPORTED);
    plan.copied = sourceReadByBands(run, effect);
    if (!plan.copied.contains(run.srcRect)) return answering(IMG_ERR_UNSUPPORTED);
  }
  if (!plan.imageProc && !hasItsWorker(run, effect, plan)) return answering(IMG_ERR_UNSUPPORTED);
  plan.copiesSource = !traits.copiesSourceItself && needsCopyOfSource(run, traits.reach);

  if (const int code = refusalOfEffect(traits, run, effect); code != IMG_OK) return answering(code);

  if (plan.imageProc) {
    plan.runner = runWholeImage;
  } else if (bothHaveAlpha(run)) {
    plan.runner = IMGDoBandTilesAlpha;
  } else {
    plan.runner = takesTileColors(run, plan, traits) ? IMGDoBandTilesInPlace : IMGDoBandTiles;
  }
  plan.pieces = Pieces(run, traits);
  return plan;
}

int runEffect(EFFECT_DATA run, IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  const RunPlan plan = planRun(run, effect);
  if (plan.answer) return *plan.answer;

  ImageHandle copy;
  if (plan.copiesSource) {
    copy.reset(require(RIPDuplicateImagePart(run.srcImage, plan.copied, true)));
    run.srcImage = copy.get();
  }
  return runPlanned(run, plan, effect, progress);
}

}  // namespace

bool isPreparedFor(const IMGMAPPARAMS& effect, unsigned type) {
  return type == effect.imageType || (type == R_IMG_MASK && effect.imageType == R_IMG_GRAY);
}

bool fitRectangles(EFFECT_DATA& run) {
  if (!fitSourceRectangles(run)) return false;
  if (RIPIsRRectEmpty(run.dstRect)) return true;
  if (RIPIsRRectEmpty(run.srcRect)) return false;

  const int64_t dx = int64_t{run.srcRect.left} - run.dstRect.left;
  const int64_t dy = int64_t{run.srcRect.bottom} - run.dstRect.bottom;
  if (!RIPGetImageRect(run.srcImage).contains(RIPOffsetRRect(run.dstRect, dx, dy))) return false;
  run.dstRect = RIPIntersectRRect(run.dstRect, RIPGetImageRect(run.dstImage));
  run.srcRect = RIPIsRRectEmpty(run.dstRect) ? RIP_EMPTY_RECT : RIPOffsetRRect(run.dstRect, dx, dy);
  return true;
}

}  // namespace zeb

using namespace zeb;

void IMGInitEffectData(EFFECT_DATA* run, CLR_COLORSPEC color, const ColorSystem::ColorContext& context,
                       _RIMAGE* image) {
  if (!run) return;
  // An index colour has no RGB to search for, and is what the run needs already.
  if (image && RIPGetImageType(image) == R_IMG_PALETTED && color.GetType() != CLR_INDEX) {
    WClrConvert::ConvertColorSpec(color, CLR_RGB, color, context);
    const int index = RIPGetNearestPalIndex(RIPGetPalette(image), color.GetRed(), color.GetGreen(), color.GetBlue());
    CLR_COLORSPEC::MakeINDEX(color, static_cast<uint16_t>(index));
  }
  *run = {nullptr, RIP_EMPTY_RECT, RIP_EMPTY_RECT, RIP_EMPTY_RECT, nullptr, RIP_EMPTY_RECT, color, context};
}

int IMGDoImageEx(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  if (!run || !effect || !run->srcImage || !run->dstImage) return IMG_ERR_UNSUPPORTED;
  if (!isPreparedFor(*effect, RIPGetImageType(run->srcImage))) return IMG_OK;

  effect->inPlace = run->srcImage == run->dstImage;
  MTRandomState() = 1;
  // Progress scopes write into the record that they are given, so they are given a copy of the host's.
  IMGPROGRESS ownProgress = progress ? *progress : IMGPROGRESS{};
  return guard<int>(IMG_ERR_MEMORY,
                    [&] { return runEffect(*run, *effect, ownProgress.callback ? &ownProgress : nullptr); });
}
