#pragma once

#include <zebimg/effects/engine.h>

#include "engine/plan.h"

namespace zeb {

/// The band runners: row workers over each tile group, with the destination's alpha, and in place with tiles of one
/// colour taken as one pixel; and a whole-image function over the band.
int IMGDoBandTiles(const EFFECT_DATA& band, BandCopy& copy, IMGPROGRESS* progress);
int IMGDoBandTilesAlpha(const EFFECT_DATA& band, BandCopy& copy, IMGPROGRESS* progress);
int IMGDoBandTilesInPlace(const EFFECT_DATA& band, BandCopy& copy, IMGPROGRESS* progress);
int runWholeImage(const EFFECT_DATA& band, BandCopy& copy, IMGPROGRESS* progress);

/// Runs a planned run whose rectangles have been checked: on the calling thread, or in bands on the task runner.
int runPlanned(const EFFECT_DATA& run, const RunPlan& plan, IMGMAPPARAMS& effect, IMGPROGRESS* progress);

/// All that the row workers will read of the source. A part of a rectangle never needs more than the whole.
tagRECT sourceReadByBands(const EFFECT_DATA& run, IMGMAPPARAMS& effect);

}  // namespace zeb
