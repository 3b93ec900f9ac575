#pragma once

#include <zebplatform/support/handles.h>

namespace catalog {

/// A tiled RGB landscape at 300 dpi with a photograph's detail: gradients, edges, texture at every scale, and grain.
zeb::ImageHandle paintScene(int width, int height);

}  // namespace catalog
