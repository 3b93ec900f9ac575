// What the wireframe-point functions share.
#pragma once

#include <optional>

#include "distort/geometry.h"

namespace zeb {

/// The body of such a function. It calls `reset(State&)`, or `move(State&)`, which answers the moved point or none.
template <class State, class Reset, class Move>
int moveWirePoint(double* outX, double* outY, const tagRECT* bounds, void* state, Reset&& reset, Move&& move) {
  if (!state) return 0;
  State& wire = *static_cast<State*>(state);
  if (!outX || !outY) {
    reset(wire);
    return 1;
  }
  if (!bounds) return 0;
  const std::optional<Point> moved = move(wire);
  if (!moved) return 0;
  *outX = moved->x;
  *outY = moved->y;
  return 1;
}

template <class State>
void storeHalfAxes(State& wire, Point halfAxes) {
  wire.halfWidth = halfAxes.x;
  wire.halfHeight = halfAxes.y;
  wire.invHalfWidth = 1 / halfAxes.x;
  wire.invHalfHeight = 1 / halfAxes.y;
}

/// Initialises the ellipse of a pinch's or a swirl's state.
template <class State>
void storeEllipse(State& wire, const tagRECT& bounds) {
  storeHalfAxes(wire, diagonalOf(bounds) * 0.5);
  wire.exactCentreX = wire.centreX;
  wire.exactCentreY = wire.centreY;
  wire.initialised = 1;
}

template <class State>
Ellipse storedEllipse(const State& wire) {
  return {{wire.exactCentreX, wire.exactCentreY}, {wire.halfWidth, wire.halfHeight}};
}

}  // namespace zeb
