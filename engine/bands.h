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

/// How many tiles the first band of a planned run has in the direction that would cut it most evenly into `cuts`.
int tilesAcrossBand(const RunPlan& plan, const EFFECT_DATA& run, int cuts);

/// Piece `index` of a planned run, cut on the tile grid; it may be empty. Together the pieces cover the destination
/// rectangle without overlap.
tagRECT pieceOf(int index, const RunPlan& plan, const EFFECT_DATA& run);

/// Runs a planned run whose rectangles have been checked: on the calling thread, or in bands on the task runner.
int runPlanned(const EFFECT_DATA& run, const RunPlan& plan, IMGMAPPARAMS& effect, IMGPROGRESS* progress);

/// All that the row workers will read of the source. A part of a rectangle never needs more than the whole.
tagRECT sourceReadByBands(const EFFECT_DATA& run, IMGMAPPARAMS& effect);

}  // namespace zeb
