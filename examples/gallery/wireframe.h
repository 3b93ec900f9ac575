#pragma once

#include <optional>

#include "examples/catalog/catalog.h"
#include "examples/gallery/album.h"

namespace gallery {

/// Writes the grid that previews an entry's effect, if it has one.
std::optional<Figure> showWireframe(const Album& album, const catalog::Entry& entry, catalog::Call& call);

}  // namespace gallery
