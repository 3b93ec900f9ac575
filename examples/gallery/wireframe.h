#pragma once

#include "examples/catalog/catalog.h"
#include "examples/gallery/album.h"

namespace gallery {

/// Adds the grid that previews an entry's effect, if it has one.
void showWireframe(Album& album, const catalog::Entry& entry, catalog::Call& call);

}  // namespace gallery
