// Swirl: the whole-image function over the mapping, its Prep, and its wireframe point.

#include "distort/swirl.h"

#include "distort/wire_point.h"

namespace zeb {
namespace {

struct Words {
  int32_t unused0, angle, centreX, centreY, unused4, unused5, quality, unused7;
};

constexpr int kMaxAngle = 3959;

int IMGSwirlTileGroup(const DistortedBlock& block, const Swirl& swirl) {
  // Unlike the others, the swirl blends alpha with neighbours beyond the region.
  block.source.alphaLimit = block.run.srcBounds;
  return swirl.byArea ? sampleByArea(block, swirl) : sampleByPoint(block, swirl);
}

int IMGSwirlImage(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  const auto words = wordsOf<Words>(*effect);
  const tagRECT& bounds = run->srcBounds;
  // Each half axis is one less than the side, halved, so bounds 101 pixels wide give 50.
  const Ellipse ellipse(centreIn(bounds, words.centreX, words.centreY),
                        pointAt((bounds.width() - 1) / 2, (bounds.height() - 1) / 2));
  // Limited to just short of eleven full turns either way, then put in radians with its sign
  // flipped: 90 becomes minus half pi, the turn at the very centre.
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
    // The first point after a reset fixes the ellipse and the angle for the whole grid.
    // `storeEllipse` sets `initialised`, so a changed angle counts only after the next reset.
    if (!wire.initialised) {
      storeEllipse(wire, *bounds);
      wire.radians = wire.angle * kRadiansPerDegree;
      wire.clockwise = 1;
    }
    const Swirl swirl{{}, storedEllipse(wire), wire.radians};
    // The point arrives unrounded where the answer will go, so the whole-number arguments are not
    // used.
    const Point point{*outX, *outY};
    // A point outside comes back unmoved rather than as none, since none would end the preview.
    if (!swirl.ellipse.holds(point)) return point;
    return swirl.turned(point, wire.clockwise ? kClockwise : kAnticlockwise, ExactTrig{});
  });
}
