/*
 * Checks pixelate's arguments, packs them into a prepared record and picks the workers for the
 * mode. Those workers read the record back through `PixelateSettings`, while `PixelColors` lets
 * them average a paletted image by turning indices into colours first and searching the palette
 * for the nearest entry afterwards.
 */
#include "filters/pixelate.h"

#include <zebimg/effects/filters.h>

#include <algorithm>

#include "engine/prepared.h"

namespace zeb {
namespace {

// The prepare function writes `effectWords` by these positions and the settings constructor reads
// by them, so both follow a change of order.
enum Word { kMode, kWidth, kHeight, kOpacity, kCentreX, kCentreY };

struct PIXELATEPARAMS final : EFFECTPARAMS {
  const __RPALETTE* palette = nullptr;
};

int clampSize(int size) { return std::clamp(size, 1, 1000); }
int clampOpacity(int percent) { return std::clamp(percent, 1, 100); }

}  // namespace

// Opacity stays a percentage in the record and becomes a weight only here. Mode and centre are
// taken as they are.
PixelateSettings::PixelateSettings(const IMGMAPPARAMS& effect)
    : mode(effect.effectWords[kMode]),
      width(clampSize(effect.effectWords[kWidth])),
      height(clampSize(effect.effectWords[kHeight])),
      opacity(weightOfPercent(clampOpacity(effect.effectWords[kOpacity]))),
      centreX(effect.effectWords[kCentreX]),
      centreY(effect.effectWords[kCentreY]) {}

PixelColors::PixelColors(const IMGMAPPARAMS& effect) : planes_(effect.planes) {
  if (effect.imageType != R_IMG_PALETTED) return;
  palette_ = paramsOf<PIXELATEPARAMS>(effect).palette;
  planes_ = 3;
  for (int index = 0; auto& entry : entries_) {
    RIPGetPaletteEntry(palette_, index++, &entry[kRed], &entry[kGreen], &entry[kBlue]);
  }
  // Belongs to the all-zero `lastColor_`, so that a black first pixel gets its proper index
  // without a search.
  lastIndex_ = static_cast<uint8_t>(RIPGetNearestPalIndex(palette_, 0, 0, 0));
}

ConstBlock PixelColors::colorsOf(const ConstBlock& pixels) {
  if (!palette_) return pixels;
  expanded_ = OwnedBlock(pixels.rect, planes_);
  for (int y = pixels.rect.bottom; y <= pixels.rect.top; ++y) {
    uint8_t* out = expanded_.row(y).data();
    for (const uint8_t index : pixels.row(y)) out = std::ranges::copy(entries_[index], out).out;
  }
  return expanded_;
}

void PixelColors::store(uint8_t* pixels, std::span<const uint8_t> colors) {
  if (!palette_) {
    std::ranges::copy(colors, pixels);
    return;
  }
  // Three bytes make one index, so 30 bytes of colours give 10 pixels. The last colour and its
  // index carry over between rows and calls, so two threads must not store through one object.
  for (size_t i = 0; i < colors.size(); i += planes_) {
    if (const Entry color{colors[i], colors[i + 1], colors[i + 2]}; color != lastColor_) {
      lastColor_ = color;
      lastIndex_ = static_cast<uint8_t>(RIPGetNearestPalIndex(palette_, color[kRed], color[kGreen], color[kBlue]));
    }
    *pixels++ = lastIndex_;
  }
}

}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGPixelatePrep(unsigned imageType, int mode, int width, int height, int opacity, int centreX,
                              int centreY, __RPALETTE* palette) {
  return prepare(IMG_EFFECT_PIXELATE, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    if (mode == IMG_PIXELATE_CIRCULAR) {
      effect.imageProc = IMGPixelateCircularImage;
      // A band is walked tile by tile as the whole rectangle is, and the cells are found anew for each.
      effect.traits.split = Split::kBands;
    } else {
      effect.refuseUnless(mode == IMG_PIXELATE_SQUARE || mode == IMG_PIXELATE_RECTANGULAR);
      effect.rowProc = IMGPixelateRows;
      effect.rowAlphaProc = IMGPixelateRowsAlpha;
      effect.srcRectProc = IMGPixelateSourceRect;
    }
    effect.effectWords[kMode] = mode;
    // Sizes out of range are adjusted, not refused: 0 is stored as 1, and 5000 as 1000.
    effect.effectWords[kWidth] = clampSize(width);
    effect.effectWords[kHeight] = clampSize(height);
    effect.effectWords[kOpacity] = clampOpacity(opacity);
    effect.effectWords[kCentreX] = centreX;
    effect.effectWords[kCentreY] = centreY;
    if (imageType == R_IMG_PALETTED) {
      effect.refuseUnless(palette != nullptr);
      // Only the pointer is kept, so the palette must live as long as the record is in use.
      effect.makeParams<PIXELATEPARAMS>().palette = palette;
    }
  });
}
