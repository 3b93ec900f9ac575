#pragma once

#include "examples/gallery/album.h"

namespace gallery {

/// Adds a section with the picture printed in two inks and in three.
void showDuotones(Album& album, const _RIMAGE* picture);

}  // namespace gallery
