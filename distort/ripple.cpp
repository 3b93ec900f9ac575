// Ripple: in a frame that is turned by the wave's angle, x sways with y and, for the second wave, y with x.

#include "distort/frame.h"
#include "distort/wire_point.h"

namespace zeb {
namespace {

// IMGRipplePrep fills these words by position and IMGRippleImage reads them back by name, so a
// change of order has to reach the initialiser in the former too.
struct Words {
  int32_t unused0, perpendicularAmplitude, period, amplitude, angle, quality, waveForm, perpendicular;
};

// Rounded as they are, these two are part of the result.
constexpr double kHundredTurns = 628.318530718;
// Added to the main wave and taken from the second one, so the two waves start at opposite phases.
constexpr double kHarmonicPhase = 0.5235987755983;

// The lower limit of 1 for the period keeps Wave from dividing by zero. The least amplitude is the
// caller's choice: 0 for the picture, 1 for the wireframe.
struct Settings {
  Settings clamped(int leastAmplitude) const {
    return {std::clamp(period, 1, 100), std::clamp(amplitude, leastAmplitude, 100),
            std::clamp(perpendicularAmplitude, 1, 100), std::clamp(angle, 0, 180)};
  }

  int period;
  int amplitude;
  int perpendicularAmplitude;
  int angle;
};

struct Wave {
  // Period and amplitude are relative to the mean side. With a mean side of 400, period 25 gives
  // 628.3185 / 400 / 25 = 0.0628 radians per pixel, a wave 100 pixels long, and amplitude 10 gives
  // a height of 20 pixels and a third height of 6.67.
  Wave(int period, int amplitude, double meanSide, double harmonicPhase)
      : number(1 / meanSide * kHundredTurns / period),
        height(amplitude / 200.0 * meanSide * 100 / 100),
        thirdHeight(amplitude / 200.0 * meanSide * 100 / 300),
        phase(harmonicPhase) {}

  // The phase shifts the base wave only; the term of three times the frequency runs without it.
  double at(double distance, bool harmonic, auto trig) const {
    if (!harmonic) return height * trig.sin(number * distance);
    return height * trig.sin(number * distance + phase) + thirdHeight * trig.sin(3 * number * distance);
  }

  double number;
  double height;
  double thirdHeight;
  double phase;
};

double meanSideOf(const tagRECT& bounds) { return (sizeOf(bounds).x + sizeOf(bounds).y) * 0.5; }

// Its pixels come in the turned frame.
struct Ripple : Mapping {
  // With this cap inSixtyFourths turns 10.99 into 701 (10 and 61/64) instead of 703.
  static constexpr int kMaxFraction = kCappedFraction;

  Ripple(const Settings& settings, int waveForm, int perpendicular, const tagRECT& bounds)
      : sine(std::sin(settings.angle * kRadiansPerDegree)),
        cosine(std::cos(settings.angle * kRadiansPerDegree)),
        main(settings.period, settings.amplitude, meanSideOf(bounds), kHarmonicPhase),
        second(settings.period, settings.perpendicularAmplitude, meanSideOf(bounds), -kHarmonicPhase),
        harmonic(waveForm != IMG_RIPPLE_SINE),
        hasSecond(perpendicular != 0) {}

  // The two steps are the unit vectors turned just as the start is, so their signs must change
  // together with it. At 90 degrees a step along x is (0, -1) in the turned frame.
  Lattice latticeFrom(Point pixel) const { return {pixel.turned(-sine, cosine), {cosine, -sine}, {sine, cosine}}; }

  // Both sways are computed from the unmoved pixel, so neither wave feeds into the other. They are
  // subtracted while still in the turned frame, and the opposite turn then leads back to the
  // image's axes.
  Point swayed(Point pixel, bool asHarmonic, bool withSecond, auto trig) const {
    const Point sway{main.at(pixel.y, asHarmonic, trig), withSecond ? second.at(pixel.x, asHarmonic, trig) : 0};
    return (pixel - sway).turned(sine, cosine);
  }

  Point cornerOf(Point pixel) const { return swayed(pixel, harmonic, hasSecond, ExactTrig{}); }

  // The corners go round the outline in order; swapping two neighbours would make the quad cross
  // itself.
  Footprint footprintOf(Point, const Corners<Point>& corners) const {
    return Quad{corners.lowerLeft, corners.upperLeft, corners.upperRight, corners.lowerRight};
  }

  double sine;
  double cosine;
  Wave main;
  Wave second;
  bool harmonic;
  bool hasSecond;
  // Set by IMGRippleImage after construction and read only when IMGRippleTileGroup chooses the
  // sampler.
  bool byArea = false;
};

// A row is mapped as a vector loop only when it has no choices to make.
template <bool Harmonic, bool HasSecond>
struct RippleOfForm : Ripple {
  // The template arguments stand in for the fields harmonic and hasSecond, so they must agree with
  // them; the dispatch below sees to that.
  Point sourceOf(Point pixel, auto trig) const { return swayed(pixel, Harmonic, HasSecond, trig); }

  // A lone wave along one axis leaves the other on whole pixels, which is no reason to doubt the quick sines.
  Point safeClearance() const {
    // Turned back, the main sway moves x by its cosine share and y by its sine share. The
    // threshold is needed because the cosine of 90 degrees comes out near 6e-17, not as zero.
    const auto sways = [](double share) { return HasSecond || std::abs(share) > 1e-9 ? 1.0 : 0.0; };
    return Mapping::safeClearance() * Point{sways(cosine), sways(sine)};
  }
};

template <bool Harmonic>
int sampleWaves(const DistortedBlock& block, const Ripple& ripple) {
  return ripple.hasSecond ? sampleByPoint(block, RippleOfForm<Harmonic, true>{ripple})
                          : sampleByPoint(block, RippleOfForm<Harmonic, false>{ripple});
}

// Sampling by area uses the plain Ripple with its run-time flags; sampling by point picks one of
// four compiled forms.
int IMGRippleTileGroup(const DistortedBlock& block, const Ripple& ripple) {
  if (ripple.byArea) return sampleByArea(block, ripple);
  return ripple.harmonic ? sampleWaves<true>(block, ripple) : sampleWaves<false>(block, ripple);
}

int IMGRippleImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  const auto words = wordsOf<Words>(*effect);
  const Settings settings{words.period, words.amplitude, words.perpendicularAmplitude, words.angle};
  // The stored words are clamped only here. An amplitude of 0 is allowed and flattens the main
  // wave.
  Ripple ripple(settings.clamped(0), words.waveForm, words.perpendicular, run->srcBounds);
  ripple.byArea = words.quality == IMG_SAMPLE_BY_AREA;
  return distort(*run, progress, ripple, IMGRippleTileGroup);
}

// Writes the limited values back into the caller's state, so later calls start from them.
Settings clampInPlace(RIPPLEWIREFRAME& wire) {
  const Settings settings = Settings{wire.period, wire.amplitude, wire.perpendicularAmplitude, wire.angle}.clamped(1);
  wire.period = settings.period;
  wire.amplitude = settings.amplitude;
  wire.perpendicularAmplitude = settings.perpendicularAmplitude;
  wire.angle = settings.angle;
  return settings;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGRipplePrep(unsigned imageType, int perpendicular, int waveForm, int period, int amplitude,
                            int perpendicularAmplitude, int angle, int quality) {
  return prepareDistortion(IMG_EFFECT_RIPPLE, imageType, IMGRippleImage, [&](PreparedEffect& effect) {
    setWords(effect, Words{0, perpendicularAmplitude, period, amplitude, angle, quality, waveForm, perpendicular});
  });
}

int IMGRippleWireframePoint(int x, int y, double* outX, double* outY, tagRECT* bounds, tagRECT*, _RIMAGE*,
                            void* state) {
  const auto reset = [](RIPPLEWIREFRAME& wire) { wire.isSet = 0; };
  return moveWirePoint<RIPPLEWIREFRAME>(outX, outY, bounds, state, reset, [&](RIPPLEWIREFRAME& wire) {
    // A skipped point keeps the position that outX and outY already hold, and isSet stays
    // untouched.
    if (wire.skip != 0) return Point{*outX, *outY};
    wire.isSet = 1;
    const Ripple ripple(clampInPlace(wire), wire.waveForm, wire.perpendicular, *bounds);
    // The point goes through the same turn and sway as a pixel of the picture, but with exact
    // sines.
    return ripple.swayed(ripple.latticeFrom(pointAt(x, y)).start, ripple.harmonic, ripple.hasSecond, ExactTrig{});
  });
}
