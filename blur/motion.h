// The motion blur's record and its two workers.
#pragma once

#include <zebimg/effects/blur.h>

#include <vector>

namespace zeb {

/// The line as the prepared record's words describe it.
struct MotionLine {
  enum Word { kTapCount = 1, kTotalAndEdge = 2, kFillPixel = 3, kDistance = 4, kAngle = 5 };

  /// The edge mode shares its word with the taps' total weight, which is multiplied by this.
  static constexpr int kEdgeModes = 16;

  explicit MotionLine(const IMGMAPPARAMS& effect)
      : degrees(effect.effectWords[kAngle]),
        distance(effect.effectWords[kDistance]),
        edge(effect.effectWords[kTotalAndEdge] % kEdgeModes),
        fill(reinterpret_cast<const uint8_t*>(&effect.effectWords[kFillPixel])) {}

  int degrees;  ///< 0..179.
  int distance;
  int edge;  ///< An `IMG_MOTION_EDGE`.
  const uint8_t* fill;
};

/// The line's direction in 4096ths, as the row worker turns its lattice by it. Truncated, so that it is a little short
/// of a whole turn.
struct LatticeAxes {
  static constexpr int kFractionBits = 12;
  static constexpr int kOne = 1 << kFractionBits;

  explicit LatticeAxes(int degrees);

  /// How much farther than the line's own reach a pixel at `area` may look, since the short turn draws a point at p
  /// towards the origin by (1 - k^2) |p|, k being the axes' length.
  int64_t drift(const tagRECT& area) const;

  int64_t cos;
  int64_t sin;
};

/// A pixel on the line, relative to the line's centre.
struct MOTIONBLURTAP {
  int32_t dx;
  int32_t dy;
  int32_t weight;
};

struct BLURPARAMS final : EFFECTPARAMS {
  std::vector<MOTIONBLURTAP> taps;  ///< Their weights add up to a power of two.
};

struct TileGroup;

/// The row worker, for a source without alpha.
int blurAlongLines(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect);

int IMGMotionBlurImageAlpha(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress);

}  // namespace zeb
