// Finding the pixels that match a colour, and giving them another: the pixel work of replace colours.
#pragma once

#include <zebplatform/support/block.h>

#include "arithmetic/hls.h"
#include "tone/pixel_batch.h"

namespace zeb {

/// What pixels are matched against.
struct IMGREPLACEREF {
  unsigned type;  ///< Of the pixels: RGB when there is a tolerance.
  bool skipsNeutrals;
  PixelBytes bytes;  ///< What an exact match must equal.
  Hls color;         ///< What a match by hue compares with.
  int tolerance;     ///< Half the circle is 16384. With 0, matches are exact.
};

/// `color` is in the model of `type`.
IMGREPLACEREF IMGReplaceColorsReference(const CLR_COLORSPEC& color, unsigned type, int toleranceSquared,
                                        bool skipsNeutrals);

/// Writes how well each pixel of a row matches: 0 not at all, else 64 at the edge of the tolerance up to 255.
void IMGReplaceColorsMatch(std::span<uint8_t> weights, std::span<const uint8_t> row, const IMGREPLACEREF& reference);

/// Sets the pixels of `out` to `target` where those of `in`, which may be the same, match. The others are not written.
void IMGReplaceColorsBlock(const Block& out, const ConstBlock& in, const IMGREPLACEREF& reference,
                           const PixelBytes& target);

/// Gives the RGB pixels that match by hue that of `target`, and moves their lightness and saturation as far as the
/// target's are from the reference's.
void recolorBlock(const Block& pixels, const IMGREPLACEREF& reference, const PixelBytes& target);

}  // namespace zeb
