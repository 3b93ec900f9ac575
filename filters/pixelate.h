// What pixelate's two kinds of cell share: the settings, and the way through a palette.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebplatform/support/block.h>

#include <array>
#include <span>

#include "engine/tile_group.h"
#include "filters/blend.h"

namespace zeb {

/// A prepared record's effect words, within their ranges.
struct PixelateSettings {
  explicit PixelateSettings(const IMGMAPPARAMS& effect);

  int mode;
  int width;
  int height;
  int opacity;  ///< The cell's weight against the source pixel.
  int centreX;
  int centreY;
};

/// Pixels as colours that can be averaged: a paletted image's are its palette's entries, any other's are themselves.
class PixelColors {
 public:
  explicit PixelColors(const IMGMAPPARAMS& effect);

  /// The samples of a colour.
  int planes() const { return planes_; }
  const uint8_t* colorOf(const uint8_t* pixel) const { return palette_ ? entries_[*pixel].data() : pixel; }
  /// Valid until the next call, and no longer than `pixels`.
  ConstBlock colorsOf(const ConstBlock& pixels);
  /// Writes a row of colours as pixels.
  void store(uint8_t* pixels, std::span<const uint8_t> colors);

 private:
  using Entry = std::array<uint8_t, 3>;

  const __RPALETTE* palette_ = nullptr;
  int planes_;
  std::array<Entry, RIP_MAX_PALETTE_ENTRIES> entries_;
  OwnedBlock expanded_;
  Entry lastColor_{};  ///< Searching the palette is slow, and most pixels are like the one before.
  uint8_t lastIndex_ = 0;
};

/// The workers of the square and rectangular cells.
void IMGPixelateSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect);
int pixelate(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect);
int pixelateWithAlpha(const TileGroup& group, const TileGroup& alpha, const EFFECT_DATA& band, IMGPROGRESS* progress,
                      IMGMAPPARAMS& effect);

inline constexpr IMGROWPROC IMGPixelateRows = rowWorker<pixelate>;
inline constexpr IMGROWALPHAPROC IMGPixelateRowsAlpha = rowAlphaWorker<pixelateWithAlpha>;

/// The whole-image function of the circular ones.
int IMGPixelateCircularImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress);

}  // namespace zeb
