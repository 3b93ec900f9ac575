// The suite's optional features, of which ZebImg asks for one.
#pragma once

#include <zebplatform/export.h>

namespace FeatureManagement {

struct Feature {
  const wchar_t* guid;
};

namespace Features::Color::Palettes::PANTONE::Plus {

/// The palette of process inks on coated paper. Here that is the built-in spot palette (spot_palettes.h).
ZEB_API const Feature& CmykCoated_func();

}  // namespace Features::Color::Palettes::PANTONE::Plus
}  // namespace FeatureManagement
