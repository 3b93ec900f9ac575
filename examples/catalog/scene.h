#pragma once

#include "examples/catalog/catalog.h"

namespace catalog {

/// A tiled RGB landscape at 300 dpi with a photograph's detail: gradients, edges, texture at every scale, and grain.
Image paintScene(int width, int height);

}  // namespace catalog
