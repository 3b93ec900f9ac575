// Palettes of up to 256 colours.
#pragma once

#include <zebplatform/image.h>

#include <cstdint>

inline constexpr int RIP_MAX_PALETTE_ENTRIES = 256;

struct __RPALETTE {
  int16_t count;
  uint8_t entries[RIP_MAX_PALETTE_ENTRIES * 3];  ///< Laid out like a row of an RGB image: blue, green, red.
};

enum RIP_PALETTE_KIND : int {
  RIP_PALETTE_GRAYS = 3,    ///< All 256 greys, from black up.
  RIP_PALETTE_CUSTOM = 4,   ///< `count` black entries, to be set by the caller.
  RIP_PALETTE_UNIFORM = 5,  ///< The 252 mixtures of six levels of red and blue and seven of green, and four greys.
  RIP_PALETTE_BASIC = 6,    ///< 16 colours: six hues at half and at full strength, black, white and two greys.
};

/// Only a custom palette reads `count`.
/// Null for an unknown kind, a custom palette with `count` outside 1..256, and when memory runs out.
ZEB_API __RPALETTE* RIPCreatePalette(int kind, int count);
ZEB_API __RPALETTE* RIPDuplicatePalette(const __RPALETTE* palette);
ZEB_API void RIPDestroyPalette(__RPALETTE* palette);

enum RIP_PALETTE_EFFORT : int {
  RIP_PALETTE_QUICK = 0,    ///< Divides the colours into groups, and takes their means.
  RIP_PALETTE_REFINED = 1,  ///< Then moves the entries until each is the mean of the colours nearest to it.
};

/// A palette of at most `count` entries, 1..256, that suits an image of any type; an image with no more colours than
/// that gets exactly its own. Pixels close to `color` count `colorWeight` times, if that is above 1. The six reserved
/// arguments are not read. Null for an unknown effort, a paletted image without a palette, and when memory runs out.
ZEB_API __RPALETTE* RIPGetWeighedPaletteRImage(const _RIMAGE* image, int effort, int16_t count, int colorWeight,
                                               const CLR_COLORSPEC& color, int reserved1, int reserved2, int reserved3,
                                               int reserved4, const uint8_t* reserved5, int reserved6,
                                               const ColorSystem::ColorContext& context);

/// Both fail for an index that the palette does not have; reading then gives black.
ZEB_API int RIPGetPaletteEntry(const __RPALETTE* palette, int index, uint8_t* red, uint8_t* green, uint8_t* blue);
ZEB_API int RIPSetPaletteEntry(__RPALETTE* palette, int index, uint8_t red, uint8_t green, uint8_t blue);
/// The first entry at the least squared distance; 0 without a palette. It keeps nothing between calls, so it is
/// safe from several threads, and entries may be written directly.
ZEB_API int RIPGetNearestPalIndex(const __RPALETTE* palette, uint8_t red, uint8_t green, uint8_t blue);

/// The image's palette, or null.
ZEB_API __RPALETTE* RIPGetPalette(const _RIMAGE* image);
/// Gives the image another palette, which stays the caller's. The previous one is destroyed if the image owned it.
ZEB_API void RIPSetPalette(_RIMAGE* image, __RPALETTE* palette);
/// Says whether the image destroys its palette.
ZEB_API void RIPSetPaletteOwnership(_RIMAGE* image, int owned);
ZEB_API int RIPGetPaletteOwnership(const _RIMAGE* image);
