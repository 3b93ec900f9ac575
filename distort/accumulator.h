// Summing source pixels by weight.
#pragma once

#include <zebimg/effects/engine.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/destination_walk.h"
#include "engine/tile_reader.h"

namespace zeb {

/// Reads a run's source anywhere in the plane: colour repeats beyond the bounds, and alpha beyond the image.
struct PIXELCURSOR {
  explicit PIXELCURSOR(const EFFECT_DATA& run)
      : colors(run.srcImage),
        alphas(run.srcImage),
        bounds(run.srcBounds),
        image(RIPGetImageRect(run.srcImage)),
        pixelBytes(pixelBytesOf(run.srcImage)),
        readsAlpha(bothHaveAlpha(run)) {}

  const uint8_t* colorAt(int x, int y) {
    return colors.at(std::clamp(x, bounds.left, bounds.right), std::clamp(y, bounds.bottom, bounds.top));
  }
  uint8_t alphaAt(int x, int y) { return alphas.at(std::min(x, image.right), std::min(y, image.top)); }

  TileReader colors;
  AlphaReader alphas;
  tagRECT bounds;
  tagRECT image;
  int pixelBytes;
  bool readsAlpha;
};

/// The weight of a whole pixel.
inline constexpr double kWholeWeight = 0x1p32;

/// Weights and sums are whole numbers. As doubles they are exact for thousands of pixels, and cannot overflow beyond.
template <int Planes>
struct PIXELACCUM {
  void add(PIXELCURSOR& source, int x, int y, double pixelWeight) {
    const uint8_t* pixel = source.colorAt(x, y);
    for (int i = 0; i < Planes; ++i) colorSums[i] += pixel[i] * pixelWeight;
    if (source.readsAlpha) alphaSum += source.alphaAt(x, y) * pixelWeight;
    weight += pixelWeight;
  }

  /// Rounded, so that pixels of one value give that value.
  uint8_t meanOf(double sum) const { return static_cast<uint8_t>((sum + weight / 2) / weight); }

  std::array<double, Planes> colorSums{};
  double alphaSum = 0;
  double weight = 0;
};

template <int Planes>
void IMGPixelAccumAddWhole(PIXELACCUM<Planes>& sum, PIXELCURSOR& source, int x, int y) {
  sum.add(source, x, y, kWholeWeight);
}

/// Adds a partly covered pixel. The thinnest slivers are given a weight that still counts.
template <int Planes>
void IMGPixelAccumAddWeighted(PIXELACCUM<Planes>& sum, PIXELCURSOR& source, int x, int y, int64_t weight) {
  sum.add(source, x, y, static_cast<double>(weight < 10 ? weight + 5000 : weight));
}

/// Adds the pixels of row y from column `first` up to but without `end`. Those beyond the image are all alike.
template <int Planes>
void IMGPixelAccumAddRun(PIXELACCUM<Planes>& sum, PIXELCURSOR& source, int first, int end, int y) {
  const int firstAlike = std::clamp(source.image.right, first, end);
  for (int x = first; x < firstAlike; ++x) IMGPixelAccumAddWhole(sum, source, x, y);
  if (firstAlike < end) sum.add(source, firstAlike, y, kWholeWeight * (end - firstAlike));
}

}  // namespace zeb
