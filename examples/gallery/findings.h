// Auto crop and deskew change no pixel, so the gallery draws what they find.
#pragma once

#include <string>

#include "examples/gallery/album.h"

namespace gallery {

/// Measures an RGB page with one of the two effects, draws the finding on it, and writes it to the album.
Figure showFinding(const Album& album, const std::string& name, unsigned effect, _RIMAGE* page);

}  // namespace gallery
