// Making palettes, and converting images to paletted ones.
#pragma once

#include <zebimg/effects/engine.h>

/// Only the two that are made from the image have `colorCount` entries. An unknown type is the uniform one.
enum IMG_PALETTE_TYPE : int {
  IMG_PALETTE_UNIFORM = 0,        ///< `RIP_PALETTE_UNIFORM`
  IMG_PALETTE_BASIC = 1,          ///< `RIP_PALETTE_BASIC`
  IMG_PALETTE_ADAPTIVE = 2,       ///< From the image's colours.
  IMG_PALETTE_OPTIMIZED = 3,      ///< The same, refined, and able to favour one colour.
  IMG_PALETTE_BLACK_BODY = 4,     ///< 256 steps from black through red and yellow to white.
  IMG_PALETTE_GRAYS = 5,          ///< `RIP_PALETTE_GRAYS`
  IMG_PALETTE_SYSTEM = 6,         ///< The uniform one again.
  IMG_PALETTE_CUBE = 7,           ///< 6 x 6 x 6 colours from black to white, red changing fastest.
  IMG_PALETTE_REVERSED_CUBE = 8,  ///< The same from white to black.
};

/// See `RIP_RENDER_TYPE`. An unknown mode does not dither.
enum IMG_DITHER_MODE : int {
  IMG_DITHER_NONE = 0,
  IMG_DITHER_ORDERED = 1,
  IMG_DITHER_JARVIS = 2,
  IMG_DITHER_STUCKI = 3,
  IMG_DITHER_FLOYD_STEINBERG = 4,
};

struct IMG_CONVERTTOPALETTED_PARAMS {
  int32_t colorCount = 0;  ///< 1..256, whatever the palette type; a new record's 0 must be replaced.
  int32_t unused1 = 0;
  /// From 1 up, a palette is made from a smoothed copy of the image. Kept for compatibility: the level of that
  /// smoothing is `colorCount`.
  int32_t smoothing = 0;
  int32_t ditherMode = IMG_DITHER_NONE;
  int32_t unused2 = 0;
  int32_t paletteType = IMG_PALETTE_UNIFORM;
  /// For `RIPGetWeighedPaletteRImage`. The first is how many times pixels close to `color` count.
  int32_t weights[4] = {};
  CLR_COLORSPEC color;
  int32_t useFirstWeight = 0;  ///< Only `IMG_PALETTE_OPTIMIZED` takes the first weight, and only if this is set.
  /// The palette of the first conversion, which all later ones use, whatever their image or settings. The record owns
  /// it: destroy and clear it to get a new one. `IMGDeleteEffectParams` destroys it.
  __RPALETTE* paletteCache = nullptr;
  uint8_t* weightBuffer = nullptr;  ///< Handed to `RIPGetWeighedPaletteRImage`.
  int32_t reserved[4] = {};
};

/// A new palette for the whole of an image of any type; the caller owns it. `params` is an
/// `IMG_CONVERTTOPALETTED_PARAMS`, whose cache is left alone. `progress` may be null, and cannot cancel. Null for a
/// colour count outside 1..256, an image that cannot be read, and when memory runs out.
ZEB_API __RPALETTE* IMGGetPalette(_RIMAGE* image, void* params, const ColorSystem::ColorContext& context,
                                  IMGPROGRESS* progress);

/// Converts an image of any type into a paletted destination, and refuses any other. The destination gets its own copy
/// of the palette in place of the one it had, so pixels outside the rectangle keep their indices but not their colours.
/// Alpha is left alone. A run cannot be cancelled, and answers `IMG_ERR_MEMORY` when no palette can be made.
///
/// `params` stays the caller's, must outlive the record and serves one run at a time. Null without it.
ZEB_API IMGMAPPARAMS* IMGConvertToPalettedPrep(unsigned imageType, IMG_CONVERTTOPALETTED_PARAMS* params);
