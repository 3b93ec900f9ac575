// CMYK pixels, and the colours that the adjustments take them for.
#pragma once

#include "arithmetic/hls.h"

namespace zeb {

enum InkOffset { kCyan, kMagenta, kYellow, kBlack };

/// A CMYK pixel's samples in memory order.
using Inks = std::array<int, 4>;

/// The plain subtractive model, in which black counts towards each ink. It is not the colour layer's.
template <class Sample>
constexpr Bgr bgrOfInks(const Inks& inks) {
  const int paper = kFullScale<Sample> - inks[kBlack];
  return {std::max(paper - inks[kYellow], 0), std::max(paper - inks[kMagenta], 0), std::max(paper - inks[kCyan], 0)};
}

/// Its inverse, with as much black as the colour can take.
template <class Sample>
constexpr Inks inksOf(const Bgr& color) {
  const int high = highestOf(color);
  return {high - color[kRed], high - color[kGreen], high - color[kBlue], kFullScale<Sample> - high};
}

}  // namespace zeb
