#pragma once

#include <zebimg/effects/engine.h>

#include "engine/tile_group.h"

namespace zeb {

/// The row worker of the kernel convolutions, whose parameters are an `IMGKRNPARAMS`. The alpha group may be empty.
int convolveWithAlpha(const TileGroup& group, const TileGroup& alpha, const EFFECT_DATA& band, IMGPROGRESS* progress,
                      IMGMAPPARAMS& effect);

inline constexpr IMGROWALPHAPROC IMGKrnConvolveRows = rowAlphaWorker<convolveWithAlpha>;

}  // namespace zeb
