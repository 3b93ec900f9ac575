// The two numbered effects that are a tone map with a table built for the occasion, which the prepared record owns.
#pragma once

#include <zebimg/effects/tone.h>

#include "engine/effect_table.h"

namespace zeb {

IMGMAPPARAMS* prepareLevels(const LevelsParams& params, const Request& request);

/// Converts the record's colours to the destination's model.
IMGMAPPARAMS* prepareSampleTarget(SampleTargetParams& params, const Request& request);

}  // namespace zeb
