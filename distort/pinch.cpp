// Pinch: inside an ellipse, each pixel's offset from the centre is stretched or shrunk, the less the nearer the rim.

#include "distort/frame.h"
#include "distort/wire_point.h"

namespace zeb {
namespace {

// Prep fills these words by position and each run reads them back in the same layout, so a word
// moved here must move in the Prep's initialiser too. Words left out there are zero.
struct Words {
  int32_t unused0, amount, centreX, centreY, unused4, unused5, unused6, unused7;
};

struct Pinch : Mapping {
  // From a point inside the ellipse to its source.
  Point shiftOf(Point point, auto trig) const {
    const Point offset = point - ellipse.centre;
    // The sine is 0 at the centre and 1 at the rim, where both scales become 1 and the shift
    // vanishes, so the picture joins without a seam. Halfway out, its square is 0.5: at full
    // strength an offset of 40 shifts by 20 if squeezing, else by -20.
    const double sine = trig.sin(std::sqrt(ellipse.normalised(point).squaredLength()) * kQuarterTurn);
    const double scale = squeezes ? 2 - sine * sine : sine * sine;
    return (offset * scale - offset) * strength;
  }

  Point sourceOf(Point pixel, auto trig) const { return ellipse.holds(pixel) ? shiftOf(pixel, trig) + pixel : pixel; }

  Ellipse ellipse;
  double strength;
  bool squeezes;
};

double strengthOf(double amount) { return std::abs(amount) / 100; }

int IMGPinchTileGroup(const DistortedBlock& block, const Pinch& pinch) { return sampleByPoint(block, pinch); }

int IMGPinchImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  const auto words = wordsOf<Words>(*effect);
  const tagRECT& bounds = run->srcBounds;
  // The Prep stores the amount as passed, so this clamp is what keeps the strength within 0..1.
  const int amount = std::clamp(words.amount, -100, 100);
  const Ellipse ellipse(centreIn(bounds, words.centreX, words.centreY),
                        pointAt(bounds.width() / 2, bounds.height() / 2));
  return distort(*run, progress, Pinch{{}, ellipse, strengthOf(amount), amount >= 0}, IMGPinchTileGroup);
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGPinchPrep(unsigned imageType, int amount, int centreX, int centreY) {
  return prepareDistortion(IMG_EFFECT_PINCH, imageType, IMGPinchImage, [&](PreparedEffect& effect) {
    setWords(effect, Words{0, amount, centreX, centreY});
  });
}

int IMGPinchWireframePoint(int, int, double* outX, double* outY, tagRECT* bounds, tagRECT*, _RIMAGE*, void* state) {
  const auto reset = [](PINCHWIREFRAME& wire) { wire.initialised = 0; };
  return moveWirePoint<PINCHWIREFRAME>(outX, outY, bounds, state, reset, [&](PINCHWIREFRAME& wire) {
    // While the flag is set, points use the stored ellipse and strength, and a changed amount has
    // no effect.
    if (!wire.initialised) {
      storeEllipse(wire, *bounds);
      wire.strength = strengthOf(wire.amount);
      wire.squeezes = wire.amount >= 0;
    }
    const Pinch pinch{{}, storedEllipse(wire), wire.strength, wire.squeezes != 0};
    // The integer coordinates are ignored; outX and outY are input as well as output.
    const Point point{*outX, *outY};
    // A pixel looks up its source at plus the shift, so a point of the picture travels by minus
    // the shift. This only approximates the inverse, because the shift is taken at the old place.
    return pinch.ellipse.holds(point) ? point - pinch.shiftOf(point, ExactTrig{}) : point;
  });
}
