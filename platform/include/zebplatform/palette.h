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
  RIP_PALETTE_CUSTOM = 4,  ///< `count` black entries, to be set by the caller.
};

/// Null for an unknown kind, a custom palette with `count` outside 1..256, and when memory runs out.
ZEB_API __RPALETTE* RIPCreatePalette(int kind, int count);
ZEB_API __RPALETTE* RIPDuplicatePalette(const __RPALETTE* palette);
ZEB_API void RIPDestroyPalette(__RPALETTE* palette);

/// Both fail for an index that the palette does not have; reading then gives black.
ZEB_API int RIPGetPaletteEntry(const __RPALETTE* palette, int index, uint8_t* red, uint8_t* green, uint8_t* blue);
ZEB_API int RIPSetPaletteEntry(__RPALETTE* palette, int index, uint8_t red, uint8_t green, uint8_t blue);
/// The first entry at the least squared distance; 0 without a palette. Safe from several threads.
ZEB_API int RIPGetNearestPalIndex(const __RPALETTE* palette, uint8_t red, uint8_t green, uint8_t blue);

/// The image's palette, or null.
ZEB_API __RPALETTE* RIPGetPalette(const _RIMAGE* image);
/// Gives the image another palette, which stays the caller's. The previous one is destroyed if the image owned it.
ZEB_API void RIPSetPalette(_RIMAGE* image, __RPALETTE* palette);
/// Says whether the image destroys its palette.
ZEB_API void RIPSetPaletteOwnership(_RIMAGE* image, int owned);
ZEB_API int RIPGetPaletteOwnership(const _RIMAGE* image);
