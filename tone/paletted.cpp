// Palettes by type, and the conversion to a paletted image. The raster layer chooses the colours and dithers.

#include <zebimg/effects/filters.h>
#include <zebimg/effects/paletted.h>

#include <algorithm>
#include <iterator>

#include "engine/prepared.h"
#include "engine/progress.h"
#include "engine/routines.h"
#include "engine/steps_at_once.h"

namespace zeb {
namespace {

using Params = IMG_CONVERTTOPALETTED_PARAMS;

// Six levels each of red, green and blue make 216 colours. Both cube palettes and their progress
// counts rest on this number.
constexpr int kCubeEntries = 6 * 6 * 6;

// The count matters for custom palettes, whose entries the caller then fills in; the other kinds
// are made with the default of 0.
PaletteHandle newPalette(RIP_PALETTE_KIND kind, int count = 0) {
  return PaletteHandle(require(RIPCreatePalette(kind, count)));
}

// Red, green and blue rise one after the other, each over a third of the entries.
PaletteHandle blackBodyPalette() {
  PaletteHandle palette = newPalette(RIP_PALETTE_CUSTOM, 256);
  for (int i = 0; i < 256; ++i) {
    // The offsets 85 and 170 start green and blue where the channel before has just reached 255.
    // Entry 100 gives 300, 45 and -210, which saturate to 255, 45 and 0.
    RIPSetPaletteEntry(palette.get(), i, saturate(3 * i), saturate(3 * (i - 85)), saturate(3 * (i - 170)));
  }
  return palette;
}

PaletteHandle cubePalette(bool isReversed) {
  PaletteHandle palette = newPalette(RIP_PALETTE_CUSTOM, kCubeEntries);
  for (int i = 0; i < kCubeEntries; ++i) {
    // Dividing by 1, 6 or 36 before taking the remainder makes red change fastest and blue
    // slowest. Entry 100 has the digits 4, 4 and 2, so its colour is 204, 204, 102; the highest
    // digit, 5, gives 255.
    const auto level = [&](int period) { return static_cast<uint8_t>(51 * (i / period % 6)); };
    // Reversal puts colour i at 215 - i, so white comes first and black last.
    RIPSetPaletteEntry(palette.get(), isReversed ? kCubeEntries - 1 - i : i, level(1), level(6), level(36));
  }
  return palette;
}

// Smoothing is done in place, so it works on an RGB copy and the source image keeps its pixels.
ImageHandle smoothedCopy(const _RIMAGE* image, int level, const ColorSystem::ColorContext& context) {
  const int width = RIPGetWidth(image), height = RIPGetHeight(image);
  const RenderStateHandle state(require(RIPCreateRS(&context)));
  ImageHandle copy = makeImage(R_IMG_RGB, width, height);
  require(RIPConvertImageToImage(state.get(), copy.get(), 0, 0, image, 0, 0, width, height));
  SmoothParams smooth{level};
  require(IMGDoEffect(IMG_EFFECT_SMOOTH, &smooth, copy.get(), nullptr, nullptr, copy.get(), nullptr, nullptr, nullptr,
                      context));
  return copy;
}

PaletteHandle weightedPalette(const _RIMAGE* image, const Params& p, const ColorSystem::ColorContext& context) {
  if (!image) return nullptr;
  const ImageHandle smoothed = p.smoothing >= 1 ? smoothedCopy(image, p.colorCount, context) : nullptr;
  const bool isOptimized = p.paletteType == IMG_PALETTE_OPTIMIZED;
  // The first weight counts only for an optimized palette with `useFirstWeight` set, and is 1
  // otherwise. The result does not pass through `require`, so a null one reaches the caller as an
  // empty handle.
  return PaletteHandle(RIPGetWeighedPaletteRImage(
      smoothed ? smoothed.get() : image, isOptimized ? RIP_PALETTE_REFINED : RIP_PALETTE_QUICK,
      static_cast<int16_t>(p.colorCount), isOptimized && p.useFirstWeight ? p.weights[0] : 1, p.color, p.weights[1],
      p.weights[2], p.weights[3], p.smoothing, p.weightBuffer, IMG_EFFECT_SMOOTH, context));
}

// Only the adaptive and optimized types look at the image, and without one they yield a null
// palette. A type not listed gets the uniform palette.
PaletteHandle makePalette(const _RIMAGE* image, const Params& params, const ColorSystem::ColorContext& context) {
  switch (params.paletteType) {
    case IMG_PALETTE_BASIC: return newPalette(RIP_PALETTE_BASIC);
    case IMG_PALETTE_ADAPTIVE:
    case IMG_PALETTE_OPTIMIZED: return weightedPalette(image, params, context);
    case IMG_PALETTE_BLACK_BODY: return blackBodyPalette();
    case IMG_PALETTE_GRAYS: return newPalette(RIP_PALETTE_GRAYS);
    case IMG_PALETTE_CUBE: return cubePalette(false);
    case IMG_PALETTE_REVERSED_CUBE: return cubePalette(true);
    default: return newPalette(RIP_PALETTE_UNIFORM);
  }
}

int progressStepsOf(int paletteType) {
  // The palette type is the index, so the order must follow the values of the types. A type
  // outside the table has no steps, and IMGGetPalette then passes no progress on.
  constexpr int kSteps[] = {1, 1, 1, 2, 3, 1, 1, kCubeEntries, kCubeEntries};
  return paletteType >= 0 && paletteType < std::ssize(kSteps) ? kSteps[paletteType] : 0;
}

// Nothing here can be cancelled, so the host's answers do not count.
void report(IMGPROGRESSSTEP& stepper, int steps) {
  for (int i = 0; i < steps; ++i) static_cast<void>(IMGProgressStep(stepper));
}

RenderStateHandle renderStateFor(int ditherMode) {
  // The dither mode is the index here. A mode outside 0 to 4 leaves the render type that the new
  // state came with.
  constexpr RIP_RENDER_TYPE kTypes[] = {RIP_RENDER_NEAREST, RIP_RENDER_ORDERED, RIP_RENDER_JARVIS, RIP_RENDER_STUCKI,
                                        RIP_RENDER_FLOYD_STEINBERG};
  RenderStateHandle state(require(RIPCreateRS(nullptr)));
  if (ditherMode >= 0 && ditherMode < std::ssize(kTypes)) RIPSetRenderType(state.get(), kTypes[ditherMode]);
  return state;
}

int IMGConvertToPalettedImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  if (RIPGetImageType(run->dstImage) != R_IMG_PALETTED) return IMG_ERR_UNSUPPORTED;
  // Without its palette a paletted source has only indexes, and no colours to match.
  if (RIPGetImageType(run->srcImage) == R_IMG_PALETTED && !RIPGetPalette(run->srcImage)) return IMG_ERR_FAILED;
  Params& params = *tableOf<Params>(*effect);
  const RenderStateHandle state = renderStateFor(params.ditherMode);

  ProgressScope scope(progress, params.paletteCache ? 1 : 2);
  // A palette already in the record is used as it stands, and progress then has one part instead
  // of two. A new one is stored there, where a later run with the same record finds it.
  if (!params.paletteCache) {
    params.paletteCache = require(IMGGetPalette(run->srcImage, &params, run->colorContext, progress));
    scope.advance();
  }
  // The conversion chooses indexes into this palette, so it must be in place before the first
  // pixel is converted.
  giveDestinationPalette(*run, *params.paletteCache);

  IMGPROGRESSSTEP stepper = IMGProgressStepInit(progress, 2);
  report(stepper, 1);
  const tagRECT& to = run->dstRect;
  // The bounds are inclusive and in destination coordinates. The source moves by the same offset:
  // if the destination starts at 10 and the source at 3, a piece from 64 on is read from 57 on.
  const auto convert = [&](int left, int bottom, int right, int top) {
    require(RIPConvertImageToImage(state.get(), run->dstImage, left, bottom, run->srcImage,
                                   run->srcRect.left + left - to.left, run->srcRect.bottom + bottom - to.bottom,
                                   right - left + 1, top - bottom + 1));
  };
  // Without diffusion a pixel's index depends on its colour and its place in the destination alone, so the picture may
  // be shared out. Diffusion carries each pixel's error on to those after it, and stays on this thread.
  if (params.ditherMode == IMG_DITHER_NONE || params.ditherMode == IMG_DITHER_ORDERED) {
    // By tiles, so that no tile is written from two threads; a picture has too few rows of them to keep every
    // processor busy. A run of tiles is converted in as few rectangles as it makes.
    const int firstColumn = to.left / RIP_TILE_SIDE, firstRow = to.bottom / RIP_TILE_SIDE;
    const int columns = to.right / RIP_TILE_SIDE - firstColumn + 1;
    const int tiles = (to.top / RIP_TILE_SIDE - firstRow + 1) * columns;
    // The last column and row are included. Tiles at the edge may reach beyond the destination
    // rectangle, so they are cut back to it.
    const auto convertTiles = [&](int column, int row, int lastColumn, int lastRow) {
      convert(std::max((firstColumn + column) * RIP_TILE_SIDE, to.left),
              std::max((firstRow + row) * RIP_TILE_SIDE, to.bottom),
              std::min((firstColumn + lastColumn + 1) * RIP_TILE_SIDE - 1, to.right),
              std::min((firstRow + lastRow + 1) * RIP_TILE_SIDE - 1, to.top));
    };
    require(forEachStepAtOnce(0, tiles - 1, nullptr, [&](int first, int last, IMGPROGRESS*) {
              for (int tile = first; tile <= last;) {
                const int row = tile / columns, column = tile % columns;
                // Whole rows can be joined only from the first column on, so a run makes at most
                // three rectangles. With 5 columns, tiles 3 to 16 become 3 to 4, then the two
                // whole rows 5 to 14, then 15 to 16.
                const int wholeRows = column == 0 ? (last - tile + 1) / columns : 0;
                const int end =
                    wholeRows > 0 ? tile + wholeRows * columns - 1 : std::min(last, tile - column + columns - 1);
                convertTiles(column, row, end % columns, end / columns);
                tile = end + 1;
              }
              return IMG_OK;
            }) == IMG_OK);
  } else {
    convert(to.left, to.bottom, to.right, to.top);
  }
  report(stepper, 1);
  return IMG_OK;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

__RPALETTE* IMGGetPalette(_RIMAGE* image, void* params, const ColorSystem::ColorContext& context,
                          IMGPROGRESS* progress) {
  const auto* record = static_cast<const Params*>(params);
  // The count is checked for every palette type, even for those that do not use it.
  if (!record || record->colorCount < 1 || record->colorCount > RIP_MAX_PALETTE_ENTRIES) return nullptr;
  return guard<__RPALETTE*>(nullptr, [&] {
    const int steps = progressStepsOf(record->paletteType);
    IMGPROGRESSSTEP stepper = IMGProgressStepInit(steps > 0 ? progress : nullptr, steps);
    PaletteHandle palette = makePalette(image, *record, context);
    report(stepper, steps);
    // Until here the handle owns the palette and frees it if a step fails; from here on the caller
    // owns it.
    return palette.release();
  });
}

IMGMAPPARAMS* IMGConvertToPalettedPrep(unsigned imageType, IMG_CONVERTTOPALETTED_PARAMS* params) {
  if (!params) return nullptr;
  return prepare(IMG_EFFECT_NONE, imageType, [&](PreparedEffect& effect) {
    effect.makeParams<STATIC_CUSTOM_EFFECTPARAMS>(params);
    effect.imageProc = IMGConvertToPalettedImage;
    // IMGConvertToPalettedImage checks the destination itself and refuses one that is not
    // paletted.
    effect.traits.takesAnyDestinationType = true;
  });
}
