#include <zebplatform/support/pixels.h>

#include <algorithm>
#include <climits>

#include "platform/raster/image.h"

namespace zeb {
namespace {

// The count is a public field, so it is not taken on trust.
int entryCount(const __RPALETTE* palette) {
  return palette ? std::clamp<int>(palette->count, 0, RIP_MAX_PALETTE_ENTRIES) : 0;
}

bool hasEntry(const __RPALETTE* palette, int index) { return index >= 0 && index < entryCount(palette); }

}  // namespace
}  // namespace zeb

using namespace zeb;

__RPALETTE* RIPCreatePalette(int kind, int count) {
  if (kind != RIP_PALETTE_CUSTOM || count < 1 || count > RIP_MAX_PALETTE_ENTRIES) return nullptr;
  return new (std::nothrow) __RPALETTE{static_cast<int16_t>(count), {}};
}

__RPALETTE* RIPDuplicatePalette(const __RPALETTE* palette) {
  return palette ? new (std::nothrow) __RPALETTE(*palette) : nullptr;
}

void RIPDestroyPalette(__RPALETTE* palette) { delete palette; }

int RIPGetPaletteEntry(const __RPALETTE* palette, int index, uint8_t* red, uint8_t* green, uint8_t* blue) {
  *red = *green = *blue = 0;
  if (!hasEntry(palette, index)) return 0;
  const uint8_t* entry = &palette->entries[3 * index];
  *red = entry[kRed];
  *green = entry[kGreen];
  *blue = entry[kBlue];
  return 1;
}

int RIPSetPaletteEntry(__RPALETTE* palette, int index, uint8_t red, uint8_t green, uint8_t blue) {
  if (!hasEntry(palette, index)) return 0;
  uint8_t* entry = &palette->entries[3 * index];
  entry[kRed] = red;
  entry[kGreen] = green;
  entry[kBlue] = blue;
  return 1;
}

int RIPGetNearestPalIndex(const __RPALETTE* palette, uint8_t red, uint8_t green, uint8_t blue) {
  int best = INT_MAX & ~0xFF;  // The distance above the index, so that one minimum finds both.
  for (int i = 0; i < entryCount(palette); ++i) {
    const uint8_t* entry = &palette->entries[3 * i];
    const int dr = entry[kRed] - red, dg = entry[kGreen] - green, db = entry[kBlue] - blue;
    best = std::min(best, (dr * dr + dg * dg + db * db) << 8 | i);
  }
  return best & 0xFF;
}

__RPALETTE* RIPGetPalette(const _RIMAGE* image) { return image->palette; }

void RIPSetPalette(_RIMAGE* image, __RPALETTE* palette) {
  if (palette == image->palette) return;
  if (image->ownsPalette) RIPDestroyPalette(image->palette);
  image->palette = palette;
  image->ownsPalette = false;
}

void RIPSetPaletteOwnership(_RIMAGE* image, int owned) { image->ownsPalette = owned != 0; }
int RIPGetPaletteOwnership(const _RIMAGE* image) { return image->ownsPalette; }
