// Swirl: inside an ellipse, each pixel is turned about the centre, the less the nearer the rim.

#include "distort/frame.h"
#include "distort/wire_point.h"

namespace zeb {
namespace {

struct Words {
  int32_t unused0, angle, centreX, centreY, unused4, unused5, quality, unused7;
};

constexpr int kMaxAngle = 3959;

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

int IMGSwirlTileGroup(const DistortedBlock& block, const Swirl& swirl) {
  // Unlike the others, the swirl blends alpha with neighbours beyond the region.
  block.source.alphaLimit = block.run.srcBounds;
  return swirl.byArea ? sampleByArea(block, swirl) : sampleByPoint(block, swirl);
}

int IMGSwirlImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  const auto words = wordsOf<Words>(*effect);
  const tagRECT& bounds = run->srcBounds;
  const Ellipse ellipse(centreIn(bounds, words.centreX, words.centreY),
                        pointAt((bounds.width() - 1) / 2, (bounds.height() - 1) / 2));
  const double angle = -(std::clamp(words.angle, -kMaxAngle, kMaxAngle) * kRadiansPerDegree);
  return distort(*run, progress, Swirl{{}, ellipse, angle, words.quality == IMG_SAMPLE_BY_AREA}, IMGSwirlTileGroup);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGSwirlPrep(unsigned imageType, int angle, int centreX, int centreY, int quality) {
  return prepareDistortion(IMG_EFFECT_SWIRL, imageType, IMGSwirlImage, [&](PreparedEffect& effect) {
    setWords(effect, Words{0, angle, centreX, centreY, 0, 0, quality});
  });
}

int IMGSwirlWireframePoint(int, int, double* outX, double* outY, tagRECT* bounds, tagRECT*, _RIMAGE*, void* state) {
  const auto reset = [](SWIRLWIREFRAME& wire) { wire.initialised = 0; };
  return moveWirePoint<SWIRLWIREFRAME>(outX, outY, bounds, state, reset, [&](SWIRLWIREFRAME& wire) {
    if (!wire.initialised) {
      storeEllipse(wire, *bounds);
      wire.radians = wire.angle * kRadiansPerDegree;
      wire.clockwise = 1;
    }
    const Swirl swirl{{}, storedEllipse(wire), wire.radians};
    const Point point{*outX, *outY};
    if (!swirl.ellipse.holds(point)) return point;
    return swirl.turned(point, wire.clockwise ? kClockwise : kAnticlockwise, ExactTrig{});
  });
}
