// The solids of map object. A `percent` is within -100..100 here.
#pragma once

#include <zebimg/effects/distort.h>

#include "distort/geometry.h"

namespace zeb {

int mapOntoSphere(const EFFECT_DATA& run, IMGPROGRESS* progress, int percent, Point centre, bool byArea);
Point movedOnSphere(Point point, MAPOBJECTWIREFRAME& wire, const tagRECT& bounds);

/// The lines that a cylinder moves.
enum class Axis { kRows, kColumns };

int mapOntoCylinder(const EFFECT_DATA& run, IMGPROGRESS* progress, int percent, Axis axis, int quality);
Point movedOnCylinder(Point point, MAPOBJECTWIREFRAME& wire, const tagRECT& bounds, Axis axis);

}  // namespace zeb
