#pragma once

#include <zebimg/effects/lighting.h>

#include "distort/bump_map.h"
#include "engine/tile_group.h"

namespace zeb {

/// Adds one light to a tile group of one or three planes. `bumps` may be null; a spot's cone is not degenerate.
[[nodiscard]] int IMGLightingApplyLight(const LIGHTSOURCETYPE& light, const TileGroup& group, const EFFECT_DATA& band,
                                        const LIGHTINGBUMPMAP* bumps, IMGPROGRESS* progress);

}  // namespace zeb
