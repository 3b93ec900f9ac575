#pragma once

#include <zebimg/effects/engine.h>

namespace zeb {

/// Runs a record's row workers over a run whose rectangles have been checked, on several threads where it may.
int runBands(const EFFECT_DATA& run, IMGMAPPARAMS& effect, IMGPROGRESS* progress);

/// All that the row workers will read of the source. A part of a rectangle never needs more than the whole.
tagRECT sourceReadByBands(const EFFECT_DATA& run, IMGMAPPARAMS& effect);

}  // namespace zeb
