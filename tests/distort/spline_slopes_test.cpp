/*
 * Checks the slopes that IMGWarpComputeDerivatives finds at a spline's knots, and its answers to
 * knots that it refuses.
 */
#include <gtest/gtest.h>
#include <zebimg/effects.h>

#include <vector>

namespace {

TEST(SplineSlopes, ReproduceACubicAtUnevenKnotsInEitherOrder) {
  for (std::vector<float> x : {std::vector<float>{0, 1, 2, 3}, {4, 2.5f, 2, 0.5f, -1, -3}}) {
    std::vector<float> y, slopes(x.size());
    // The curve v^3 - 2v^2 has the slope 3v^2 - 4v: at knot 2 its value is 0 and its slope 4.
    for (const float v : x) y.push_back(v * v * v - 2 * v * v);
    ASSERT_EQ(IMGWarpComputeDerivatives(x.data(), y.data(), slopes.data(), static_cast<int>(x.size())), IMG_SPLINE_OK);
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(slopes[i], 3 * x[i] * x[i] - 4 * x[i], 1e-4);
  }
}

TEST(SplineSlopes, RefuseKnotsThatSettleNoSpline) {
  // Two knots alone, or a repeat or step back among the first three, are a bad start; a repeat at
  // the end, or three evenly spaced knots, are singular.
  const std::pair<std::vector<float>, int> cases[] = {{{0, 1}, IMG_SPLINE_BAD_START},
                                                      {{0, 1, 1, 2}, IMG_SPLINE_BAD_START},
                                                      {{0, 1, 0, 2}, IMG_SPLINE_BAD_START},
                                                      {{0, 1, 2, 2}, IMG_SPLINE_SINGULAR},
                                                      {{0, 1, 2}, IMG_SPLINE_SINGULAR}};
  for (auto [x, answer] : cases) {
    float y[] = {0, 1, 4, 9}, slopes[4];
    EXPECT_EQ(IMGWarpComputeDerivatives(x.data(), y, slopes, static_cast<int>(x.size())), answer);
  }
}

}  // namespace
