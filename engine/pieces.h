// How a run's destination rectangle is cut into pieces for the threads.
#pragma once

#include <zebimg/effects/engine.h>

#include "engine/prepared.h"

namespace zeb {

/// The pieces of a run's destination rectangle, each done by one task. An effect whose bytes depend on the split has
/// one band for each processor at most, as the raster library advises; any other has a few pieces for each processor,
/// taken by whichever thread is free. Pieces are cut on the tile grid, and within the tiles too where the effect
/// allows it. One piece is the whole rectangle.
class Pieces {
 public:
  /// One piece.
  Pieces() = default;
  /// For a run whose rectangles have been checked.
  Pieces(const EFFECT_DATA& run, const EffectTraits& traits);

  int count() const { return bands_ * cuts_ * strips_; }

  /// Piece `index`; it may be empty. Together the pieces cover the destination rectangle without overlap.
  tagRECT operator[](int index) const;

 private:
  tagRECT bandOf(int index) const;

  tagRECT rect_ = RIP_EMPTY_RECT;
  const _RIMAGE* image_ = nullptr;
  // `bands_` bands, each cut across into `cuts_` on the tile grid, and each of those into `strips_` runs of rows.
  int bands_ = 1;
  int cuts_ = 1;
  int strips_ = 1;
  // What the raster library advised for the bands, to be handed back to it for each.
  int maxBands_ = 0;
  int bandHint_ = 0;
};

}  // namespace zeb
