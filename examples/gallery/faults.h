// An effect that removes a fault shows nothing on a clean picture, so the gallery gives it one with the fault.
#pragma once

#include <string>

#include "examples/gallery/host.h"

namespace gallery {

/// A copy of an RGB picture with the fault that the named effect removes; null for an effect that removes none.
Image withFault(const std::string& effect, const _RIMAGE* picture);

}  // namespace gallery
