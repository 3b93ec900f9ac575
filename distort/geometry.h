// Points and shapes in the source's plane. Coordinates are doubles, which hold any `int` and any difference of two.
#pragma once

#include <zebplatform/rect.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <utility>

#include "arithmetic/basics.h"

namespace zeb {

inline constexpr double kQuarterTurn = std::numbers::pi / 2;

struct Point {
  double x;
  double y;

  constexpr Point operator+(Point other) const { return {x + other.x, y + other.y}; }
  constexpr Point operator-(Point other) const { return {x - other.x, y - other.y}; }
  /// Each axis by its own factor.
  constexpr Point operator*(Point factors) const { return {x * factors.x, y * factors.y}; }
  constexpr Point operator*(double factor) const { return {x * factor, y * factor}; }

  constexpr Point reciprocal() const { return {1 / x, 1 / y}; }
  constexpr double squaredLength() const { return x * x + y * y; }
  /// Turned anticlockwise about the origin.
  constexpr Point turned(double sine, double cosine) const { return {x * cosine - y * sine, x * sine + y * cosine}; }
  /// Rounded to single precision. The empty statement hides the rounded values from the optimiser, which drops a pair
  /// of such roundings otherwise (GCC 12); it costs less than a trip through memory.
  Point narrowed() const {
    float singleX = static_cast<float>(x), singleY = static_cast<float>(y);
#if defined(__x86_64__)
    asm("" : "+x"(singleX), "+x"(singleY));
#else
    asm("" : "+r"(singleX), "+r"(singleY));
#endif
    return {singleX, singleY};
  }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }
};

inline constexpr Point kHalfPixel{0.5, 0.5};

/// Four corners in their order around the shape.
using Quad = std::array<Point, 4>;

constexpr Point pointAt(int x, int y) { return {static_cast<double>(x), static_cast<double>(y)}; }

/// From a rectangle's bottom-left pixel to its top-right one.
constexpr Point diagonalOf(const tagRECT& rect) {
  return pointAt(rect.right, rect.top) - pointAt(rect.left, rect.bottom);
}

/// The width and height of a rectangle, whichever way round its sides are given.
inline Point sizeOf(const tagRECT& rect) {
  return {std::abs(diagonalOf(rect).x) + 1, std::abs(diagonalOf(rect).y) + 1};
}

/// The pixel in the middle of a rectangle.
constexpr Point middleOf(const tagRECT& rect) {
  const auto mean = [](int64_t a, int64_t b) { return static_cast<int>((a + b) / 2); };
  return pointAt(mean(rect.left, rect.right), mean(rect.top, rect.bottom));
}

/// An upright ellipse. With a half axis of 0, no point is inside.
struct Ellipse {
  Ellipse(Point middle, Point radii) : centre(middle), halfAxes(radii), invHalfAxes(radii.reciprocal()) {}

  /// A point's offset from the centre in half axes, so that the rim lies at length 1.
  Point normalised(Point point) const { return (point - centre) * invHalfAxes; }
  bool holds(Point point) const { return normalised(point).squaredLength() < 1; }

  /// Those that it holds of a row of points one apart along x, as a range of indices. A point's distance from the
  /// centre only grows with its distance from the centre's column, on either side, so that they make one run.
  std::pair<size_t, size_t> runWithin(std::span<const Point> row) const {
    if (row.empty()) return {0, 0};
    const double last = static_cast<double>(row.size() - 1);
    const auto nearest = static_cast<size_t>(std::clamp(std::round(centre.x - row.front().x), 0.0, last));
    if (!holds(row[nearest])) return {0, 0};
    size_t first = 0, end = row.size();
    for (size_t outside = nearest; first < outside;) {
      const size_t middle = (first + outside) / 2;
      holds(row[middle]) ? outside = middle : first = middle + 1;
    }
    for (size_t inside = nearest + 1; inside < end;) {
      const size_t middle = (inside + end) / 2;
      holds(row[middle]) ? inside = middle + 1 : end = middle;
    }
    return {first, end};
  }

  Point centre;
  Point halfAxes;
  Point invHalfAxes;
};

}  // namespace zeb
