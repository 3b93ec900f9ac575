/*
 * Stateless helpers that effects call while they prepare or run: source rectangle callbacks,
 * unscaled blits, colour and plane conversion, palette hand-over and the building of run records.
 * Pixel work goes through the RIP and colour converter calls, apart from the plane copy, which
 * loops over the bytes itself. Failures come back as a return value or as zero bytes, except in
 * the palette hand-over, where `require` checks the copy.
 */
#include "engine/routines.h"

#include <zebplatform/support/vector_paths.h>

#include <algorithm>

#include "engine/prepared.h"
#include "engine/tile_group.h"

using namespace zeb;

// Both are exported, so a null argument is answered by doing nothing.
void IMGSourceRectIdentity(const tagRECT* wanted, const tagRECT*, tagRECT* block, IMGMAPPARAMS*) {
  if (wanted && block) *block = *wanted;
}

void IMGSourceRectWithMargin(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect) {
  if (!wanted || !bounds || !block || !effect) return;
  // The margin is read from the record at each call, so it has to be stored in `effectWords`
  // before the run starts.
  const int margin = effect->effectWords[IMG_MARGIN_WORD];
  *block = grownWithin(*wanted, margin, margin, *bounds);
}

namespace zeb {

bool IMGBlitRect(_RIMAGE* dst, const tagRECT& dstRect, const _RIMAGE* src, int srcX, int srcY, RIPROP rop) {
  // One width and height serve both sides, which is what keeps the stretch call unscaled.
  const int width = dstRect.width(), height = dstRect.height();
  return RIPStretchBlitInContext(nullptr, dst, dstRect.left, dstRect.bottom, width, height, nullptr, src, srcX, srcY,
                                 width, height, nullptr, rop);
}

int blitRun(const EFFECT_DATA& run, RIPROP rop) {
  // Only the lower left corner of `srcRect` counts; the size is that of `dstRect`.
  const bool done = IMGBlitRect(run.dstImage, run.dstRect, run.srcImage, run.srcRect.left, run.srcRect.bottom, rop);
  return done ? IMG_OK : IMG_ERR_MEMORY;
}

int IMGColorSpecToPixel(const ColorSystem::ColorContext& context, const CLR_COLORSPEC& color, uint8_t* pixel,
                        unsigned imageType) {
  if (!hasByteSamples(imageType)) return 0;
  const int size = RIPGetNumPlanesFromType(imageType);
  CLR_COLORSPEC own;
  // If either step fails, the whole pixel is zeroed, so the caller never sees part of a colour.
  // `pixel` needs room for one byte per plane.
  if (!WClrConvert::ConvertColorSpec(own, RIPGetColorTypeForImageType(imageType), color, context) ||
      !RIPGetPixelFromColorSpec(own, imageType, pixel)) {
    std::fill_n(pixel, size, 0);
  }
  return size;
}

void IMGColorSpecToPlanes(const ColorSystem::ColorContext& context, const CLR_COLORSPEC& color, uint8_t* pixel,
                          int planes, ChannelOrder order) {
  // Any count but 1, 3 or 4 leaves `pixel` untouched, and `order` matters for 3 alone.
  if (planes == 1) IMGColorSpecToPixel(context, color, pixel, R_IMG_GRAY);
  if (planes == 3) IMGColorSpecToPixel(context, color, pixel, order == ChannelOrder::kLab ? R_IMG_LAB : R_IMG_RGB);
  if (planes == 4) IMGColorSpecToPixel(context, color, pixel, R_IMG_CMYK);
}

bool convertInPlace(CLR_COLORSPEC& color, int model, const ColorSystem::ColorContext& context) {
  if (color.GetType() == model) return true;
  // A separate target keeps `color` intact when the conversion fails.
  CLR_COLORSPEC converted;
  if (!WClrConvert::ConvertColorSpec(converted, model, color, context)) return false;
  color = converted;
  return true;
}

namespace {

// A step of 0 is the one given. Steps that the compiler knows let it move many pixels' bytes at once.
template <int KnownInStep, int KnownOutStep>
ZEB_HOT_LOOP void copySamples(uint8_t* out, std::ptrdiff_t outStep, const uint8_t* in, std::ptrdiff_t inStep,
                              std::ptrdiff_t count) {
  if constexpr (KnownInStep > 0) inStep = KnownInStep;
  if constexpr (KnownOutStep > 0) outStep = KnownOutStep;
  for (std::ptrdiff_t x = 0; x < count; ++x) out[x * outStep] = in[x * inStep];
}

}  // namespace

// `plane` is the same byte offset on both sides, so it must be 0 when either block has one byte
// per pixel. Rows run from `bottom` to `top` inclusive.
void copyPlane(const ConstBlock& from, const Block& to, int plane) {
  const auto copyRows = [&](auto copy) {
    for (int y = to.rect.bottom; y <= to.rect.top; ++y) {
      copy(to.at(to.rect.left, y) + plane, to.pixelBytes, from.at(to.rect.left, y) + plane, from.pixelBytes,
           to.rect.width());
    }
  };
  // The lightness of a Lab block, and back.
  if (from.pixelBytes == 3 && to.pixelBytes == 1) return copyRows(copySamples<3, 1>);
  if (from.pixelBytes == 1 && to.pixelBytes == 3) return copyRows(copySamples<1, 3>);
  // Other sizes use the steps of the blocks: plane 3 of two four-byte blocks copies bytes 3, 7, 11
  // and so on.
  copyRows(copySamples<0, 0>);
}

bool convertBlock(const ColorSystem::ColorContext& context, const ConstBlock& from, unsigned fromType, const Block& to,
                  unsigned toType) {
  // `part` moves the source pointer to the first pixel under `to.rect`, as `from` may cover a
  // larger area.
  return ColorSystem::ColorConverter(context).ConvertPixels(
      from.part(to.rect).data, RIPGetColorTypeForImageType(fromType), from.stride, to.data,
      RIPGetColorTypeForImageType(toType), to.stride, to.rect.width(), to.rect.height());
}

void giveDestinationPalette(const EFFECT_DATA& run, const __RPALETTE& palette) {
  // Copied before any ownership changes, so a failed copy leaves both images as they were.
  PaletteHandle copy(require(RIPDuplicatePalette(&palette)));
  const bool isShared = run.dstImage != run.srcImage && RIPGetPalette(run.dstImage) == RIPGetPalette(run.srcImage);
  // If the destination owns the shared palette, ownership passes to the source first. Otherwise
  // replacing the palette could free one that the source still uses.
  if (isShared && RIPGetPaletteOwnership(run.dstImage)) {
    RIPSetPaletteOwnership(run.dstImage, 0);
    RIPSetPaletteOwnership(run.srcImage, 1);
  }
  attachPalette(run.dstImage, std::move(copy));
}

EFFECT_DATA wholeImageRun(_RIMAGE* src, _RIMAGE* dst, const CLR_COLORSPEC& color,
                          const ColorSystem::ColorContext& context) {
  // The three source rectangles all cover the source, while the destination keeps its own size.
  // `fitRectangles` refuses such a run if the destination is larger than the source.
  const tagRECT whole = RIPGetImageRect(src);
  return {src, whole, whole, whole, dst, RIPGetImageRect(dst), color, context};
}

}  // namespace zeb
