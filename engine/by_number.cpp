// Effects by number: their records, the defaults of the rectangles, and the way through a paletted source's palette.

#include <zebimg/effects.h>

#include <optional>

#include "engine/effect_table.h"
#include "engine/prepared.h"
#include "engine/routines.h"
#include "engine/run.h"

namespace zeb {
namespace {

struct Rectangles {
  tagRECT area;
  tagRECT bounds;
  tagRECT destination;
};

// Safe for any coordinates.
std::pair<int64_t, int64_t> sizeOf(const tagRECT& r) {
  // Both edges belong to the rectangle, hence the 1: from 0 to 9 is 10 pixels. Widening comes
  // before the subtraction, so extreme edges cannot overflow.
  return {int64_t{r.right} - r.left + 1, int64_t{r.top} - r.bottom + 1};
}

// Fills in the rectangles that the host left out, and checks that the destination takes the area.
std::optional<Rectangles> completeRectangles(const _RIMAGE* src, const tagRECT* srcArea, const tagRECT* srcBounds,
                                             const _RIMAGE* dst, const tagRECT* dstRect) {
  // Without an image there is nothing to take the bounds from, so the caller has to give them.
  if (!src && !srcBounds) return std::nullopt;
  const tagRECT bounds = srcBounds ? *srcBounds : RIPGetImageRect(src);
  const tagRECT area = srcArea ? *srcArea : bounds;
  // By default the area lands at the origin: one from 10 to 29 goes to 0 to 19. The edge is
  // widened before it is negated, as the lowest int has no positive twin.
  const tagRECT destination = dstRect ? *dstRect : RIPOffsetRRect(area, -int64_t{area.left}, -int64_t{area.bottom});
  if (dst) {
    const auto [width, height] = sizeOf(area);
    if (RIPIsRRectEmpty(area) || sizeOf(destination) != sizeOf(area)) return std::nullopt;
    if (RIPGetWidth(dst) < width || RIPGetHeight(dst) < height) return std::nullopt;
  }
  return Rectangles{area, bounds, destination};
}

void IMGSetPaletteFromImage(__RPALETTE& palette, const _RIMAGE* image) {
  // Row 0 goes straight into the entries, so the image must not be wider than the palette has room
  // for; runOnPalette checks the counts beforehand.
  require(RIPGetImageDataEx(image, 0, 0, RIPGetWidth(image), 1, 0, palette.entries));
}

// Runs the effect on the source's palette, as an RGB image of one row.
int runOnPalette(EFFECT_DATA run, const CLR_COLORSPEC& color, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  const __RPALETTE* from = RIPGetPalette(run.srcImage);
  const __RPALETTE* to = RIPGetImageType(run.dstImage) == R_IMG_PALETTED ? RIPGetPalette(run.dstImage) : nullptr;
  // The destination keeps the source's indices, so its palette needs at least as many entries as
  // the source's.
  if (!from || !to || from->count > RIP_MAX_PALETTE_ENTRIES || to->count < from->count || !fitRectangles(run)) {
    return IMG_ERR_UNSUPPORTED;
  }

  // One pixel stands for one entry: a palette of 16 colours becomes an image of 16 by 1, whatever
  // the size of the picture.
  const ImageHandle entries = makeImage(R_IMG_RGB, from->count, 1, RIP_ONE_BLOCK);
  require(RIPSetImageData(entries.get(), 0, 0, from->count, 1, 0, from->entries, 0));
  EFFECT_DATA paletteRun = wholeImageRun(entries.get(), entries.get(), color, run.colorContext);
  const int result = IMGDoImageEx(&paletteRun, effect, progress);
  // Up to here the destination is untouched, so the caller can still treat this as a refusal. Any
  // other result, a cancelled run included, goes on to fill the destination and is returned at the
  // end.
  if (result == IMG_ERR_UNSUPPORTED) return result;

  // With a shared palette, writing the new colours would recolour the source as well.
  if (to == from) giveDestinationPalette(run, *from);
  require(blitRun(run, RIP_ROP_COPY_RAW) == IMG_OK);
  // The palette is asked for again, since the step above may have replaced the one that was looked
  // up at the start.
  IMGSetPaletteFromImage(*RIPGetPalette(run.dstImage), entries.get());
  return result;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

void* IMGCreateEffectParams(int effect) {
  const NumberedEffect* row = findNumberedEffect(effect);
  return row ? row->createRecord() : nullptr;
}

void IMGDeleteEffectParams(int effect, void* params) {
  // A number without a row says nothing of how the block was made, so it is left alone.
  const NumberedEffect* row = findNumberedEffect(effect);
  if (params && row) row->deleteRecord(params);
}

IMGMAPPARAMS* IMGPrepareEffect(int effect, void* params, _RIMAGE* src, const tagRECT* srcArea, const tagRECT* srcBounds,
                               _RIMAGE* dst, const tagRECT* dstRect, int* paletteCapable,
                               const ColorSystem::ColorContext& context) {
  const std::optional<Rectangles> rects = completeRectangles(src, srcArea, srcBounds, dst, dstRect);
  const NumberedEffect* row = rects ? findNumberedEffect(effect) : nullptr;
  // Set before the early return, so that a caller reads 0 rather than an old value when nothing
  // was prepared.
  if (paletteCapable) *paletteCapable = row && row->has(kOnPalette);
  if (!row) return nullptr;

  unsigned type = src ? RIPGetImageType(src) : 0u;
  // Such an effect will meet the palette as a row of RGB pixels, never the indices, so it is
  // prepared for RGB.
  if (type == R_IMG_PALETTED && row->has(kOnPalette)) type = R_IMG_RGB;
  const Request request{type, src, rects->bounds, dst, context};
  return guard<IMGMAPPARAMS*>(nullptr, [&] { return row->prepare(params, request); });
}

// The number and its parameters are ignored, as the prepared record holds what the run needs. The
// rectangles are completed afresh, so they and the palette flag should be those that the record
// was prepared with.
int IMGApply(int, void*, IMGMAPPARAMS* prepared, _RIMAGE* src, const tagRECT* srcArea, const tagRECT* srcBounds,
             _RIMAGE* dst, const tagRECT* dstRect, IMGPROGRESS* progress, const CLR_COLORSPEC* color,
             const ColorSystem::ColorContext& context, int paletteCapable) {
  if (!src || !dst || !prepared) return 0;
  const std::optional<Rectangles> rects = completeRectangles(src, srcArea, srcBounds, dst, dstRect);
  if (!rects) return 0;

  const CLR_COLORSPEC fill = color ? *color : CLR_COLORSPEC{CLR_RGB, {255, 255, 255}};
  EFFECT_DATA run;
  IMGInitEffectData(&run, fill, context, src);
  run.srcImage = src;
  run.srcRect = rects->area;
  run.srcBounds = run.srcRegion = rects->bounds;
  run.dstImage = dst;
  run.dstRect = rects->destination;

  return guard(false, [&] {
    // This comes first because the record was prepared for RGB and does not fit the paletted
    // source itself.
    if (paletteCapable && RIPGetImageType(src) == R_IMG_PALETTED)
      return runOnPalette(run, fill, prepared, progress) == IMG_OK;
    // A route that returns false has declined, and the general engine does the work instead.
    if (const AcceleratedRoute route = traitsOf(*prepared).accelerated; route && route(run, *prepared)) return true;
    return IMGDoImageEx(&run, prepared, progress) == IMG_OK;
  });
}

int IMGDoEffect(int effect, void* params, _RIMAGE* src, const tagRECT* srcArea, const tagRECT* srcBounds, _RIMAGE* dst,
                const tagRECT* dstRect, IMGPROGRESS* progress, const CLR_COLORSPEC* color,
                const ColorSystem::ColorContext& context) {
  if (!src || !dst) return 0;
  int paletteCapable = 0;
  // The handle deletes the prepared record on every way out, after the hand-back below has read
  // it.
  const EffectHandle prepared(
      IMGPrepareEffect(effect, params, src, srcArea, srcBounds, dst, dstRect, &paletteCapable, context));
  if (!prepared) return 0;
  const int done = IMGApply(effect, params, prepared.get(), src, srcArea, srcBounds, dst, dstRect, progress, color,
                            context, paletteCapable);
  // A prepared record exists only if the number has a row, so the lookup needs no null check. The
  // hand-back happens even when the run failed.
  if (const auto handBack = findNumberedEffect(effect)->handBack) handBack(params, *prepared);
  return done;
}
