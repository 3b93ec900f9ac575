// Swirl's mapping: inside an ellipse, each pixel is turned about the centre, the less the nearer the rim.
#pragma once

#include <optional>

#include "distort/frame.h"

namespace zeb {

enum Sense { kAnticlockwise = 1, kClockwise = -1 };

struct Swirl : Mapping {
  using Corner = std::optional<Point>;

  // For a point inside the ellipse.
  Point turned(Point point, Sense sense, auto trig) const {
    const Point normalised = ellipse.normalised(point);
    const double angle = angleAt(normalised, trig);
    return turnedBy(normalised, int{sense} * trig.sin(angle), trig.cos(angle));
  }

  // Inside the ellipse the sine's angle is acute.
  double angleAt(Point normalised, auto trig) const {
    return (1 - trig.sinOfAcute(std::sqrt(normalised.squaredLength()) * kQuarterTurn)) * angleAtCentre;
  }

  Point turnedBy(Point normalised, double sine, double cosine) const {
    return ellipse.centre + ellipse.halfAxes * normalised.turned(sine, cosine);
  }

  Point sourceOf(Point pixel, auto trig) const {
    return ellipse.holds(pixel) ? turned(pixel, kAnticlockwise, trig) : pixel;
  }

  // The same as `sourceOf` over the quick sines, a step at a time: each step is short, so many pixels are in flight
  // at once, where one pixel's long chain of sines would keep the processor waiting. Only the pixels inside the
  // ellipse take sines, and they make one run.
  std::pair<size_t, size_t> quickSourcesOf(std::span<const Point> pixels, RowOfPoints& sources) const {
    std::array<double, RIP_TILE_SIDE> acrossAxis, upAxis, angles, sines, cosines;
    const auto [first, end] = ellipse.runWithin(pixels);
    for (size_t i = 0; i < pixels.size(); ++i) sources.set(i, pixels[i]);
    for (size_t i = first; i < end; ++i) {
      const Point normalised = ellipse.normalised(pixels[i]);
      acrossAxis[i] = normalised.x;
      upAxis[i] = normalised.y;
      angles[i] = angleAt(normalised, RoughTrig{});
    }
    // Without an angle each point is turned by a zero of the angle's sign, which is its own sine and whose cosine is 1,
    // so that those are exact and no source is in doubt.
    const bool isStill = angleAtCentre == 0;
    for (size_t i = first; i < end; ++i) {
      sines[i] = isStill ? angleAtCentre : RoughTrig::sin(angles[i]);
      cosines[i] = isStill ? 1 : RoughTrig::cos(angles[i]);
    }
    for (size_t i = first; i < end; ++i) sources.set(i, turnedBy({acrossAxis[i], upAxis[i]}, sines[i], cosines[i]));
    return {first, isStill ? first : end};
  }

  // In 64ths, four times what the rough sines can put a source point off by. Off by 2.6e-11 at most, the sine of the
  // distance from the centre moves the angle by that times the angle at the centre, and with their own error the sine
  // and cosine of the angle are off by 1.1e-11 + 4e-11 |angle at centre| at most. Turned by them, a point in half axes
  // moves by 1.5 times that, and then by the last bits of the steps that follow.
  Point safeClearance() const {
    const double halfAxis = std::max(ellipse.halfAxes.x, ellipse.halfAxes.y);
    const double reach = std::max(std::abs(ellipse.centre.x), std::abs(ellipse.centre.y)) + 1.5 * halfAxis;
    const double turnError = 1.1e-11 + 4e-11 * std::abs(angleAtCentre);
    const double off = 4 * kWholePixel * (1.5 * halfAxis * turnError + 2e-15 * halfAxis + 5e-16 * reach);
    return {off, off};
  }

  Corner cornerOf(Point pixel) const {
    const Point corner = pixel - kHalfPixel;
    return ellipse.holds(corner) ? Corner(turned(corner, kClockwise, ExactTrig{}).narrowed()) : std::nullopt;
  }

  Footprint footprintOf(Point pixel, const Corners<Corner>& corners) const {
    const auto& [lowerLeft, upperLeft, upperRight, lowerRight] = corners;
    if (!lowerLeft || !upperLeft || !upperRight || !lowerRight) return pixel;
    return Quad{*upperLeft, *lowerLeft, *lowerRight, *upperRight};
  }

  Ellipse ellipse;
  double angleAtCentre;
  bool byArea = false;
};

}  // namespace zeb
