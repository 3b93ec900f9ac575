// The gaussian above ten pixels. The kernel does not grow any further; the picture shrinks instead.

#include "blur/gaussian.h"
#include "engine/destination_walk.h"
#include "engine/prepared.h"
#include "engine/routines.h"

namespace zeb {
namespace {

void stretch(_RIMAGE* dst, const tagRECT& to, const _RIMAGE* src, const tagRECT& from) {
  const RenderStateHandle state(require(RIPCreateRS(nullptr)));
  RIPSetStretchMode(state.get(), RIP_STRETCH_SMOOTH);
  require(RIPStretchBlitInContext(state.get(), dst, to.left, to.bottom, to.width(), to.height(), nullptr, src,
                                  from.left, from.bottom, from.width(), from.height(), nullptr, RIP_ROP_COPY_SCALED));
}

// A rectangle of an image in the coordinates of its alpha image, which need not hold it.
tagRECT onAlphaOf(const _RIMAGE* image, const tagRECT& rect) {
  // Shifts by the alpha image's own origin: with that at (10, 5), a rect whose left is 30 and
  // bottom 25 comes out at 20 and 20.
  const tagRECT& place = *RIPGetAlphaRectPtr(image);
  return RIPOffsetRRect(rect, -place.left, -place.bottom);
}

// The shifted area can reach past the alpha image, so it is first copied into a mask of exactly
// its size, and the stretch then reads only within that mask.
void shrinkAlpha(_RIMAGE* mask, const _RIMAGE* image, const tagRECT& area) {
  const tagRECT from = onAlphaOf(image, area);
  const ImageHandle whole = makeImage(R_IMG_MASK, area.width(), area.height());
  const tagRECT rect = RIPGetImageRect(whole.get());
  require(IMGBlitRect(whole.get(), rect, RIPGetAlpha(image), from.left, from.bottom, RIP_ROP_COPY));
  stretch(mask, RIPGetImageRect(mask), whole.get(), rect);
}

}  // namespace

int IMGKrnGaussianBlurLarge(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  // A side shrinks by the ratio of the greatest table radius to the wanted one: at radius 2500,
  // 1000 pixels become 1000 * 1000 / 2500 = 400. The product is taken in 64 bits, and a side that
  // would round down to 0 stays 1 pixel. The radius word must not be 0.
  const auto scaled = [&](int64_t side) {
    return std::max(1, static_cast<int>(side * kGreatestTableRadius / effect->effectWords[kLargeRadiusWord]));
  };
  const tagRECT small = tagRECT::at(0, 0, scaled(run->srcRect.width()), scaled(run->srcRect.height()));
  const bool withAlpha = bothHaveAlpha(*run);
  const auto smallImageLike = [&](const _RIMAGE* model) {
    ImageHandle image = makeImage(RIPGetImageType(model), small.width(), small.height());
    if (withAlpha) attachAlpha(image.get(), makeImage(R_IMG_MASK, small.width(), small.height()));
    return image;
  };
  const ImageHandle sharp = smallImageLike(run->srcImage), blurred = smallImageLike(run->dstImage);

  stretch(sharp.get(), small, run->srcImage, run->srcRect);
  if (withAlpha) shrinkAlpha(RIPGetAlpha(sharp.get()), run->srcImage, run->srcRect);

  // The kernel is installed in a copy, so the caller's record keeps its own worker and its radius
  // word for later runs.
  IMGMAPPARAMS tableBlur(*effect);
  installTableKernel(tableBlur);
  EFFECT_DATA smallRun = wholeImageRun(sharp.get(), blurred.get(), {}, run->colorContext);
  // Up to here only the small images have been written, so a failed or stopped blur leaves the
  // destination as it was.
  if (const int result = IMGDoImageEx(&smallRun, &tableBlur, progress); result != IMG_OK) return result;

  stretch(run->dstImage, run->dstRect, blurred.get(), small);
  if (withAlpha) {
    stretch(RIPGetAlpha(run->dstImage), onAlphaOf(run->dstImage, run->dstRect), RIPGetAlpha(blurred.get()), small);
  }
  return IMG_OK;
}

}  // namespace zeb
