// Distortions, and their wireframe previews.
#pragma once

#include <zebimg/effects/engine.h>

struct ScatterParams {
  int32_t scatterX = 10;
  int32_t scatterY = 10;
};
