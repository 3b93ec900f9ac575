// The two ways to a page's skew. Angles are whole degrees, anticlockwise; there is none when the page does not tell.
#pragma once

#include <zebplatform/image.h>

#include <optional>

#include "arithmetic/basics.h"

namespace zeb {

/// From the outline of a dark original on a light ground.
std::optional<int> outlineAngle(const _RIMAGE* page);

/// From the lines of text.
std::optional<int> IMGDeskewTextAngle(const _RIMAGE* page);

}  // namespace zeb
