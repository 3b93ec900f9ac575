// The walk over a run's destination, for the band runners and the whole-image functions alike.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebplatform/support/tile_walk.h>

#include "engine/progress.h"

namespace zeb {

inline bool bothHaveAlpha(const EFFECT_DATA& run) { return RIPGetAlpha(run.srcImage) && RIPGetAlpha(run.dstImage); }

/// A block of the destination under the coordinates of the source pixels that it is paired with.
inline Block inSourceCoordinates(const Block& block, const EFFECT_DATA& run) {
  return block.moved(run.srcRect.left - run.dstRect.left, run.srcRect.bottom - run.dstRect.bottom);
}

/// Calls `work(group)` for each group of a walk, each a sub-job of `progress`, until one answers other than `IMG_OK`.
template <class Work>
[[nodiscard]] int forEachGroup(TileWalk& walk, IMGPROGRESS* progress, Work&& work) {
  ProgressScope scope(progress, walk.size());
  for (const Block group : walk) {
    if (const int result = work(group); result != IMG_OK) return result;
    scope.advance();
  }
  return IMG_OK;
}

/// Calls `work(color, alpha)` in the same way for the tile groups of the run's destination rectangle, in source
/// coordinates. Without `withAlpha` the second block is null, and `overwrites` says that `work` sets every pixel of
/// each group, so that a fresh tile need not be painted first. With it, each group is divided further among the tiles
/// of the destination's alpha image, and pixels that this does not cover are passed over.
template <class Work>
[[nodiscard]] int walkDestination(const EFFECT_DATA& run, bool withAlpha, IMGPROGRESS* progress, Work&& work,
                                  bool overwrites = false) {
  TileWalk colors(run.dstImage, run.dstRect, overwrites && !withAlpha ? RIP_WALK_OVERWRITE : RIP_WALK_WRITE);
  return forEachGroup(colors, progress, [&](const Block& color) -> int {
    if (!withAlpha) return work(inSourceCoordinates(color, run), Block{});

    const tagRECT& place = *RIPGetAlphaRectPtr(run.dstImage);
    TileWalk alphas(RIPGetAlpha(run.dstImage), RIPOffsetRRect(color.rect, -place.left, -place.bottom), RIP_WALK_WRITE);
    return forEachGroup(alphas, progress, [&](const Block& group) -> int {
      const Block alpha = group.moved(place.left, place.bottom);
      return work(inSourceCoordinates(color.part(alpha.rect), run), inSourceCoordinates(alpha, run));
    });
  });
}

}  // namespace zeb
