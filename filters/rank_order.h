// The workers of the filters that pick one sample of a square window by its rank.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebplatform/support/block.h>

#include "engine/tile_group.h"

namespace zeb {

int pickExtremes(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect);
int pickMedians(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect);

inline constexpr IMGROWPROC IMGKrnMaxMinRows = rowWorker<pickExtremes>;
inline constexpr IMGROWPROC IMGKrnMedianRows = rowWorker<pickMedians>;

/// The part of a source block that lies in the run's region. If they do not meet, it is the block's edge nearest to
/// the region; an empty region sets no limit.
tagRECT validPartOf(const tagRECT& block, const tagRECT& region);

}  // namespace zeb
