// Replace colours, and the mask that shows what it would replace: the way from each image type to the matching.
//
// An exact match is made on the image's own pixels. A match by hue needs RGB, so other types are converted piece by
// piece; a paletted image has its palette changed instead.

#include <optional>

#include "engine/destination_walk.h"
#include "engine/prepared.h"
#include "engine/routines.h"
#include "tone/color_match.h"

namespace zeb {
namespace {

enum Word { kToleranceSquared = 1, kSkipNeutral = 6, kDirect = 7 };

constexpr bool isTolerance(int value) { return value >= 0 && value <= 100; }

// The type in which a colour is needed: the image's own, unless hues or a palette are involved.
unsigned workingType(unsigned imageType, bool needsHues) {
  return needsHues || imageType == R_IMG_PALETTED ? R_IMG_RGB : imageType;
}

int modelOf(unsigned type) {
  if (type == R_IMG_CMYK) return CLR_CMYK255;
  return type == R_IMG_LAB ? CLR_LAB255 : RIPGetColorTypeForImageType(type);
}

// `to` may be null. An index colour has no other expression, and is left for the run to look up or refuse.
bool IMGReplaceColorsPrepareColors(unsigned type, CLR_COLORSPEC* from, CLR_COLORSPEC* to, int tolerance, bool isDirect,
                                   const ColorSystem::ColorContext& context) {
  const auto express = [&](CLR_COLORSPEC& color, bool needsHues) {
    convertInPlace(color, modelOf(workingType(type, needsHues)), context);
    return color.GetType() != CLR_NONE;
  };
  return hasByteSamples(type) && isTolerance(tolerance) && express(*from, tolerance != 0) &&
         (!to || express(*to, !isDirect));
}

// Whether the colour is one for pixels of the image's working type. An index is first replaced by its palette entry,
// unless its hue is needed.
bool resolve(CLR_COLORSPEC& color, const _RIMAGE* image, bool needsHues) {
  const unsigned type = RIPGetImageType(image);
  if (uint8_t red, green, blue; type == R_IMG_PALETTED && color.GetType() == CLR_INDEX && !needsHues &&
                                RIPGetPaletteEntry(RIPGetPalette(image), color.GetIndex(), &red, &green, &blue)) {
    CLR_COLORSPEC::MakeRGB(color, red, green, blue);
  }
  return color.GetType() == modelOf(workingType(type, needsHues));
}

// Pieces of an image of any type as RGB, up to a tile's size, one at a time.
class RgbPiece {
 public:
  explicit RgbPiece(const ColorSystem::ColorContext& context)
      : state_(require(RIPCreateRS(&context))),
        rgb_(makeImage(R_IMG_RGB, RIP_TILE_SIDE, RIP_TILE_SIDE, RIP_ONE_BLOCK)) {}

  Block read(const _RIMAGE* image, const tagRECT& rect) {
    require(RIPConvertImageToImage(state_.get(), rgb_.get(), 0, 0, image, rect.left, rect.bottom, rect.width(),
                                   rect.height()));
    return {RIPGetImageDataPtr(rgb_.get(), 0, 0), RIPGetBytesPerLine(rgb_.get()), rect, 3};
  }

  void write(_RIMAGE* image, const tagRECT& rect) const {
    require(RIPConvertImageToImage(state_.get(), image, rect.left, rect.bottom, rgb_.get(), 0, 0, rect.width(),
                                   rect.height()));
  }

 private:
  RenderStateHandle state_;
  ImageHandle rgb_;
};

struct Replacement {
  // For pixels of the reference's type.
  void applyTo(const Block& pixels) const {
    isDirect ? IMGReplaceColorsBlock(pixels, pixels, reference, target) : recolorBlock(pixels, reference, target);
  }

  IMGREPLACEREF reference;
  PixelBytes target;
  bool isDirect;
};

// Copies the source into each tile group of the destination and calls `work(group)`, a step of progress each.
template <class Work>
int forEachCopiedGroup(const EFFECT_DATA& run, IMGPROGRESS* progress, Work&& work) {
  TileWalk walk(run.dstImage, run.dstRect, RIP_WALK_WRITE);
  return forEachGroup(walk, progress, [&](const Block& tile) {
    return forEachStep(0, 0, progress, [&](int) {
      const Block group = inSourceCoordinates(tile, run);
      if (run.srcImage != run.dstImage) readBlock(run.srcImage, group);
      work(group);
    });
  });
}

int replaceByRgbHue(const EFFECT_DATA& run, const Replacement& replacement, IMGPROGRESS* progress) {
  RgbPiece rgb(run.colorContext);
  return forEachCopiedGroup(run, progress, [&](const Block& group) {
    IMGReplaceColorsBlock(group, rgb.read(run.srcImage, group.rect), replacement.reference, replacement.target);
  });
}

int recolorThroughRgb(const EFFECT_DATA& run, const Replacement& replacement, const IMGPROGRESS* progress) {
  constexpr int kSide = 100;
  const tagRECT& area = run.srcRect;
  const int columns = (area.width() + kSide - 1) / kSide, rows = (area.height() + kSide - 1) / kSide;
  require(int64_t{columns} * rows <= INT32_MAX);
  RgbPiece rgb(run.colorContext);
  return forEachStep(0, columns * rows - 1, progress, [&](int i) {
    const tagRECT cell = tagRECT::at(area.left + i % columns * kSide, area.bottom + i / columns * kSide, kSide, kSide);
    const tagRECT piece = RIPIntersectRRect(cell, area);
    replacement.applyTo(rgb.read(run.srcImage, piece));
    rgb.write(run.dstImage, RIPOffsetRRect(piece, run.dstRect.left - area.left, run.dstRect.bottom - area.bottom));
  });
}

// Only the entries that match are written, whatever the destination's palette holds in the others.
void replaceEntries(__RPALETTE& out, const __RPALETTE& in, const Replacement& replacement) {
  const int count = std::clamp<int>(std::min(in.count, out.count), 0, RIP_MAX_PALETTE_ENTRIES);
  __RPALETTE replaced = in;
  const Block entries{replaced.entries, 0, tagRECT::at(0, 0, count, 1), 3};
  std::vector<uint8_t> weights(count);
  IMGReplaceColorsMatch(weights, entries.row(0), replacement.reference);
  replacement.applyTo(entries);
  for (int i = 0; i < count; ++i) {
    if (weights[i] != 0) std::copy_n(entries.at(i, 0), 3, &out.entries[3 * i]);
  }
}

int replaceInPalette(const EFFECT_DATA& run, const Replacement& replacement, const IMGPROGRESS* progress) {
  const __RPALETTE* in = RIPGetPalette(run.srcImage);
  __RPALETTE* out = RIPGetPalette(run.dstImage);
  if (!in || !out) return IMG_ERR_UNSUPPORTED;
  if (const int result = blitRun(run, RIP_ROP_COPY_RAW); result != IMG_OK) return result;
  return forEachStep(0, 0, progress, [&](int) { replaceEntries(*out, *in, replacement); });
}

// The record's colours in the source's terms. A run that has not got them is refused before any band starts.
struct Colors {
  Colors(const EFFECT_DATA& run, const IMGMAPPARAMS& effect)
      : byHue(effect.effectWords[kToleranceSquared] != 0),
        isDirect(effect.effectWords[kDirect] != 0),
        from(effect.color2),
        to(effect.color1) {
    const unsigned type = RIPGetImageType(run.srcImage);
    if (!hasByteSamples(type)) {
      refusal = IMG_ERR_IMAGE_TYPE;
    } else if (!resolve(from, run.srcImage, byHue) || !resolve(to, run.srcImage, !isDirect)) {
      refusal = IMG_ERR_UNSUPPORTED;
    }
  }

  bool byHue, isDirect;
  CLR_COLORSPEC from, to;
  int refusal = IMG_OK;
};

int IMGReplaceColorsImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  const Colors colors(*run, *effect);
  if (colors.refusal != IMG_OK) return colors.refusal;
  const unsigned type = RIPGetImageType(run->srcImage);
  const int32_t* words = effect->effectWords;
  const bool byHue = colors.byHue, isDirect = colors.isDirect;
  const CLR_COLORSPEC &from = colors.from, &to = colors.to;

  Replacement replacement{.reference = IMGReplaceColorsReference(from, workingType(type, byHue),
                                                                 words[kToleranceSquared], words[kSkipNeutral]),
                          .isDirect = isDirect};
  if (!RIPGetPixelFromColorSpec(to, workingType(type, !isDirect), replacement.target.data())) return IMG_ERR_FAILED;

  if (type == R_IMG_PALETTED) return replaceInPalette(*run, replacement, progress);
  if (type == replacement.reference.type) {
    return forEachCopiedGroup(*run, progress, [&](const Block& group) { replacement.applyTo(group); });
  }
  return isDirect ? replaceByRgbHue(*run, replacement, progress) : recolorThroughRgb(*run, replacement, progress);
}

// The alpha is first laid over zeros, which it reads as wherever its image does not reach.
void foldInAlpha(const EFFECT_DATA& run) {
  const tagRECT &area = run.srcRect, &place = *RIPGetAlphaRectPtr(run.srcImage);
  const ImageHandle alpha = makeImage(R_IMG_MASK, area.width(), area.height());
  require(IMGBlitRect(alpha.get(), RIPGetImageRect(alpha.get()), RIPGetAlpha(run.srcImage), area.left - place.left,
                      area.bottom - place.bottom, RIP_ROP_COPY));
  require(IMGBlitRect(run.dstImage, run.dstRect, alpha.get(), 0, 0, RIP_ROP_MASK));
}

void drawMask(const EFFECT_DATA& run, const IMGREPLACEREF& reference) {
  std::optional<RgbPiece> rgb;
  if (reference.type != RIPGetImageType(run.srcImage)) rgb.emplace(run.colorContext);
  for (const Block tile : TileWalk(run.dstImage, run.dstRect, RIP_WALK_WRITE)) {
    const Block weights = inSourceCoordinates(tile, run);
    const OwnedBlock own = rgb ? OwnedBlock() : copyOf(run.srcImage, weights.rect);
    const Block pixels = rgb ? rgb->read(run.srcImage, weights.rect) : Block(own);
    for (int y = weights.rect.bottom; y <= weights.rect.top; ++y) {
      IMGReplaceColorsMatch(weights.row(y), pixels.row(y), reference);
    }
  }
  if (RIPGetAlpha(run.srcImage)) foldInAlpha(run);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGReplaceColorsPrep(unsigned imageType, CLR_COLORSPEC from, CLR_COLORSPEC to, int tolerance,
                                   int skipNeutral, int direct, const ColorSystem::ColorContext& context) {
  if (tolerance == 0) direct = 1;
  if (!IMGReplaceColorsPrepareColors(imageType, &from, &to, tolerance, direct != 0, context)) return nullptr;
  return prepare(IMG_EFFECT_NONE, imageType, [&](PreparedEffect& effect) {
    effect.effectWords[kToleranceSquared] = tolerance * tolerance;
    effect.effectWords[kSkipNeutral] = skipNeutral;
    effect.effectWords[kDirect] = direct;
    effect.color1 = to;
    effect.color2 = from;
    effect.imageProc = IMGReplaceColorsImage;
    effect.traits.reach = Reach::kOwnPixel;
    // Each pixel comes from its own alone; a paletted image's palette is one for all bands.
    if (imageType != R_IMG_PALETTED) effect.traits.split = Split::kBands;
    effect.traits.refusalFor = [](const EFFECT_DATA& run, const IMGMAPPARAMS& record) {
      return Colors(run, record).refusal;
    };
  });
}

int IMGReplaceColorsDrawMask(_RIMAGE* mask, const tagPOINT* origin, _RIMAGE* src, const tagRECT* srcRect,
                             CLR_COLORSPEC color, int tolerance, int skipNeutral,
                             const ColorSystem::ColorContext& context) {
  if (!mask || !origin || !src || !srcRect || modelOf(RIPGetImageType(mask)) != CLR_GRAY) return IMG_ERR_UNSUPPORTED;
  const unsigned type = RIPGetImageType(src);
  if (!IMGReplaceColorsPrepareColors(type, &color, nullptr, tolerance, true, context) ||
      !resolve(color, src, tolerance != 0)) {
    return IMG_ERR_UNSUPPORTED;
  }
  if (RIPIsRRectEmpty(*srcRect)) return IMG_OK;
  if (!RIPGetImageRect(src).contains(*srcRect)) return IMG_ERR_UNSUPPORTED;

  const int64_t dx = int64_t{origin->x} - srcRect->left, dy = int64_t{origin->y} - srcRect->bottom;
  EFFECT_DATA run{.srcImage = src, .dstImage = mask, .colorContext = context};
  run.dstRect = RIPIntersectRRect(RIPOffsetRRect(*srcRect, dx, dy), RIPGetImageRect(mask));
  if (RIPIsRRectEmpty(run.dstRect)) return IMG_OK;
  run.srcRect = RIPOffsetRRect(run.dstRect, -dx, -dy);

  return guard<int>(IMG_ERR_MEMORY, [&] {
    const bool readsMask = mask == src || mask == RIPGetAlpha(src);
    const ImageHandle copy(readsMask ? require(RIPDuplicateImagePart(src, run.srcRect, true)) : nullptr);
    if (copy) run.srcImage = copy.get();
    drawMask(run,
             IMGReplaceColorsReference(color, workingType(type, tolerance != 0), tolerance * tolerance, skipNeutral));
    return IMG_OK;
  });
}
