// The radial blur's record, and the geometry that its two workers share.
#pragma once

#include <zebimg/effects/blur.h>

#include <algorithm>
#include <cmath>

namespace zeb {

/// The way from the centre to a pixel. Whole numbers, but too large for `int` when the centre lies far away.
struct Spoke {
  double length() const { return std::sqrt(dx * dx + dy * dy); }
  double angle() const { return std::atan2(dy, dx); }
  bool isPoint() const { return dx == 0 && dy == 0; }

  double dx;
  double dy;
};

/// The blur as the prepared record's words describe it.
struct RadialBlur {
  enum Word { kMode = 1, kAmount = 2, kCentreX = 3, kCentreY = 4, kFast = 5 };

  explicit RadialBlur(const IMGMAPPARAMS& effect)
      : spins(effect.effectWords[kMode] == IMG_RADIAL_SPIN),
        amount(effect.effectWords[kAmount]),
        centreX(effect.effectWords[kCentreX]),
        centreY(effect.effectWords[kCentreY]),
        density(effect.effectWords[kFast] ? 0.7 : 1.5) {}

  Spoke spokeTo(int x, int y) const { return {static_cast<double>(x - centreX), static_cast<double>(y - centreY)}; }

  /// How far from the pixels of `area` their samples may lie.
  int64_t margin(const tagRECT& area) const;

  bool spins;
  int amount;
  int64_t centreX;
  int64_t centreY;
  double density;
};

/// The samples of a zoom along one spoke. Their offsets from the centre are in sixteenths of a pixel.
struct Ray {
  Ray(const RadialBlur& blur, const Spoke& spoke) : density_(blur.density) {
    const double share = blur.amount / 200.0;
    const double pixels = std::trunc(spoke.length() * share + 1.5);
    count = static_cast<int64_t>(std::ceil(pixels * density_ / 1.5));
    inner_ = 16 - 8 * share;
    step_ = share / pixels * 16;
  }

  /// The first sample's offset along an axis on which the spoke measures `extent`.
  double start(double extent) const { return extent * inner_; }
  /// The way from one sample to the next in the same manner.
  double step(double extent) const { return extent * step_ * 1.5 / density_; }

  int64_t count;

 private:
  double density_, inner_, step_;
};

/// The samples of a spin: `count` directions `step` apart, the first one step after `start`. The pixel itself lies
/// `toPixel` after `start`. Angles are in radians.
struct Arc {
  /// Calls `visit(cosine, sine)` for the directions, each found by turning the one before. It leaves out those which,
  /// at this `radius`, lie more than `reach` from the pixel, and starts at the first that it keeps: a far centre has
  /// billions of them. Answers how many directions it turned through.
  template <class Visit>
  int64_t forEachDirection(double radius, double reach, Visit&& visit) const {
    const double nearSteps = 2 * reach / (radius * step) + 2;
    const auto last = std::min(count, static_cast<int64_t>(toPixel / step + nearSteps));
    int64_t done = std::max<int64_t>(0, static_cast<int64_t>(toPixel / step - nearSteps));
    const int64_t first = done;

    const double from = start + static_cast<double>(done) * step;
    const double stepCosine = std::cos(step), stepSine = std::sin(step);
    double cosine = std::cos(from), sine = std::sin(from);
    for (; done < last; ++done) {
      const double turnedSine = sine * stepCosine + cosine * stepSine;
      cosine = cosine * stepCosine - sine * stepSine;
      sine = turnedSine;
      visit(cosine, sine);
    }
    return std::max<int64_t>(0, last - first);
  }

  double start;
  double toPixel;
  double step;
  int64_t count;
};

struct TileGroup;

/// The row worker, for a source without alpha.
int blurAroundCentre(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect);

int IMGRadialBlurImageAlpha(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress);

}  // namespace zeb
