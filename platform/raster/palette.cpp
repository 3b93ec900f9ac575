/*
 * Builds stock palettes, reads and changes single entries, and ties a palette to an image. Entries
 * lie as blue, green, red triples. An image keeps a bare pointer and an ownership flag: replacing
 * its palette frees the old one only while the flag is set, then clears it.
 */
#include <zebplatform/support/pixels.h>

#include "platform/raster/image.h"
#include "platform/raster/palette_search.h"

namespace zeb {
namespace {

bool hasEntry(const __RPALETTE* palette, int index) { return palette && index >= 0 && index < entryCount(*palette); }

__RPALETTE grayPalette() {
  __RPALETTE palette{};
  for (int level = 0; level < 256; ++level) appendEntry(palette, {level, level, level});
  return palette;
}

__RPALETTE uniformPalette() {
  __RPALETTE palette{};
  // Six blues, seven greens and six reds make 252 entries, with blue changing fastest. Entry 100
  // has blue 4 * 51 = 204, green 2 * 255 / 6 = 85 and red 2 * 51 = 102.
  for (int i = 0; i < 6 * 7 * 6; ++i) appendEntry(palette, {i % 6 * 51, i / 6 % 7 * 255 / 6, i / 42 * 51});
  // Four greys that the cube lacks, 51 to 204, bring the count to 256.
  for (int level = 51; level < 255; level += 51) appendEntry(palette, {level, level, level});
  return palette;
}

__RPALETTE basicPalette() {
  __RPALETTE palette{};
  // Bit 0 is red, bit 1 green and bit 2 blue, so 3 gives yellow.
  const auto appendCorner = [&](int bits, int level) {
    appendEntry(palette, {(bits >> 2 & 1) * level, (bits >> 1 & 1) * level, (bits & 1) * level});
  };
  for (int bits = 0; bits < 8; ++bits) appendCorner(bits, 128);
  appendEntry(palette, {192, 192, 192});
  for (int bits = 1; bits < 8; ++bits) appendCorner(bits, 255);
  return palette;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

__RPALETTE* RIPCreatePalette(int kind, int count) {
  switch (kind) {
    case RIP_PALETTE_GRAYS: return new (std::nothrow) __RPALETTE(grayPalette());
    case RIP_PALETTE_UNIFORM: return new (std::nothrow) __RPALETTE(uniformPalette());
    case RIP_PALETTE_BASIC: return new (std::nothrow) __RPALETTE(basicPalette());
    case RIP_PALETTE_CUSTOM:
      // Checked before the count is narrowed to 16 bits. The entries start out black.
      if (count < 1 || count > RIP_MAX_PALETTE_ENTRIES) return nullptr;
      return new (std::nothrow) __RPALETTE{static_cast<int16_t>(count), {}};
    default: return nullptr;
  }
}

__RPALETTE* RIPDuplicatePalette(const __RPALETTE* palette) {
  return palette ? new (std::nothrow) __RPALETTE(*palette) : nullptr;
}

void RIPDestroyPalette(__RPALETTE* palette) { delete palette; }

int RIPGetPaletteEntry(const __RPALETTE* palette, int index, uint8_t* red, uint8_t* green, uint8_t* blue) {
  *red = *green = *blue = 0;
  // With no palette, or an index out of range, the outputs stay black.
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
  return palette ? nearestEntry(*palette, {blue, green, red}) : 0;
}

__RPALETTE* RIPGetPalette(const _RIMAGE* image) { return image->palette; }

void RIPSetPalette(_RIMAGE* image, __RPALETTE* palette) {
  // Setting the same palette again must not free it, and leaves its ownership as it was.
  if (palette == image->palette) return;
  if (image->ownsPalette) RIPDestroyPalette(image->palette);
  image->palette = palette;
  image->ownsPalette = false;
}

void RIPSetPaletteOwnership(_RIMAGE* image, int owned) { image->ownsPalette = owned != 0; }
int RIPGetPaletteOwnership(const _RIMAGE* image) { return image->ownsPalette; }
