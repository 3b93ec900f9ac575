// Reading the source at a position between its pixels.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "arithmetic/subpixel.h"
#include "engine/tile_reader.h"

namespace zeb {

inline constexpr int kFractionBits = 6;
inline constexpr int kWholePixel = 1 << kFractionBits;
inline constexpr int kFractionMask = kWholePixel - 1;
/// The largest fraction that ripple and the cylinders use.
inline constexpr int kCappedFraction = 61;

/// A place in the source, in 64ths of a pixel.
using Position = Subpixel<kFractionBits>;

/// A coordinate in 64ths, rounded down. What lies beyond every image, or is no number, comes to lie just beyond.
inline int32_t inSixtyFourths(double coordinate, int maxFraction) {
  const double inReach = std::min(coordinate >= 0 ? coordinate : -1, double{RIP_MAX_SIDE});
  const auto steps = static_cast<int32_t>(inReach * kWholePixel);
  if (maxFraction == kFractionMask) return steps;
  return std::min(steps, (steps & ~kFractionMask) + maxFraction);
}

/// What a position outside a run's region shows: the region's edge on a side where that reaches the bounds, and the
/// fill colour on the others.
class EdgePolicy {
 public:
  explicit EdgePolicy(const EFFECT_DATA& run);

  /// The position to read, or none for the fill colour.
  std::optional<Position> operator()(Position at) const {
    if (!unfilled_.contains(at.x, at.y)) return std::nullopt;
    return Position{std::clamp(at.x, region_.left, region_.right), std::clamp(at.y, region_.bottom, region_.top)};
  }

 private:
  tagRECT region_;  // Both in 64ths.
  tagRECT unfilled_;
};

/// A run's source, as the samplers read it.
struct PointSource {
  explicit PointSource(const EFFECT_DATA& run);

  TileReader colors;
  AlphaReader alphas;
  int pixelBytes;
  bool interpolates;
  tagRECT region;
  tagRECT alphaLimit;  ///< The pixels that a sample with alpha may blend; at first the region.
  EdgePolicy edges;
  std::array<uint8_t, 4> fill{};
};

/// Writes one pixel and its alpha, each neighbour's colour weighted by its alpha. Neighbours beyond `alphaLimit` count
/// as transparent, and a transparent result has zero bytes.
void IMGSampleBilinearAlpha(PointSource& source, Position at, uint8_t* color, uint8_t* alpha);

/// Writes a pixel for each position, of at most `RIP_TILE_SIDE`, and its alpha unless `alpha` is null.
void samplePoints(PointSource& source, std::span<const Position> positions, uint8_t* color, uint8_t* alpha);

/// The same without blending, and under the edge policy with alpha too.
void copyPixels(PointSource& source, std::span<const Position> positions, uint8_t* color, uint8_t* alpha);

/// Blends the pixels around each position, as long as all four lie in `easy`, and answers how many that were. The two
/// forms that the sampler chooses between for pixels of three and four planes, which give the same bytes.
template <int Planes>
size_t blendEasyPlainly(const ConstBlock& easy, std::span<const Position> positions, uint8_t* out);
#ifdef ZEB_AVX2_ROUTINES
template <int Planes>
size_t blendEasyInAvx2(const ConstBlock& easy, std::span<const Position> positions, uint8_t* out);
#endif

}  // namespace zeb
