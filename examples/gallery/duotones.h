#pragma once

#include "examples/gallery/album.h"

namespace gallery {

/// Writes the picture printed in two inks and in three.
std::vector<Figure> showDuotones(const Album& album, const _RIMAGE* picture);

}  // namespace gallery
