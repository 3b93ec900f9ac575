// Where a light stands and where it shines. x runs to the right, y downward, and z from the light to the picture.
#pragma once

#include <zebimg/effects/lighting.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "arithmetic/basics.h"

namespace zeb {

struct Vector {
  double x;
  double y;
  double z;
};

/// A distance that can be divided by.
constexpr double nonZero(double distance) { return distance == 0 ? std::numeric_limits<double>::epsilon() : distance; }

/// A number's whole part, held to where sums of a few cannot overflow.
constexpr int wholePartOf(double value) { return wholeWithin(value, -(1 << 29), 1 << 29); }

constexpr int focusOf(const LIGHTSOURCETYPE& light) { return std::clamp(light.focus, 1, 100); }
constexpr int bumpDepthOf(const LIGHTSOURCETYPE& light) { return std::clamp(light.settings->bumpDepth, -100, 100); }

/// The unit vector along which a light shines.
Vector directionOf(const LIGHTSOURCETYPE& light);

/// A spot's cone, by the cosines of its half angles.
struct Cone {
  explicit Cone(const LIGHTSOURCETYPE& light);

  bool isDegenerate() const { return std::abs(cosInner) >= 1; }

  double cosOuter;
  double cosInner;  ///< Within this angle the light is at its full.
};

}  // namespace zeb
