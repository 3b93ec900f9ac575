// The polynomial sines stay within the error that the mappings' clearances are worked out from.

#include "distort/trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

template <class Trig>
void expectWithin(double bound) {
  constexpr double kQuarterTurn = std::numbers::pi / 2;
  // Every angle of a fine grid over the turns that the distortions reach, and a few far beyond.
  for (const double range : {kQuarterTurn, 80.0, 1e4}) {
    constexpr int kSteps = 200'003;
    for (int i = -kSteps; i <= kSteps; ++i) {
      const double angle = range * i / kSteps;
      const long double exact = angle;
      const double allowed = bound * (1 + std::abs(angle));
      ASSERT_NEAR(Trig::sin(angle), std::sin(exact), allowed) << angle;
      ASSERT_NEAR(Trig::cos(angle), std::cos(exact), allowed) << angle;
      if (angle >= 0 && angle <= kQuarterTurn) {
        ASSERT_NEAR(Trig::sinOfAcute(angle), std::sin(exact), allowed) << angle;
      }
    }
  }
}

TEST(Trig, QuickSinesAreWithinTheirBound) { expectWithin<zeb::QuickTrig>(1e-15); }

TEST(Trig, RoughSinesAreWithinTheirBound) { expectWithin<zeb::RoughTrig>(1e-11); }

}  // namespace
