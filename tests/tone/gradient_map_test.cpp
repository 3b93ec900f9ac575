/*
 * Checks the gradient map, which replaces each pixel by a blend of colour stops placed along its
 * brightness in percent. One test restates the blend in double arithmetic and compares a noise
 * picture with it, and the others use one or a few pixels whose results can be worked out by hand.
 */
#include "tests/support/picture.h"

namespace test {
namespace {

CLR_COLORSPEC gray(uint16_t level) { return {CLR_GRAY, {level}}; }

// Takes the parameters by value, so the effect gets a pointer to a copy of its own and constant
// sets can be passed.
Samples mapped(GradientMapLensParams params, unsigned type, const Samples& in) {
  return applied(IMG_EFFECT_GRADIENT_MAP, &params, row(type, in)).samples;
}

TEST(GradientMap, BlendsTheStopsAtEachPixelsBrightness) {
  const GradientMapLensParams params{2, {20, 80}, {{CLR_RGB, {10, 250, 0}}, {CLR_RGB, {240, 30, 99}}}};
  const Picture in = noise(R_IMG_RGB, 300, 9);
  const auto expected = [&](int x, int y, int plane) {
    // The weights 14, 76 and 38 add up to 128, so the shift by 7 brings white back to 255, which
    // is position 100.
    const double position = ((14 * in.at(x, y, 0) + 76 * in.at(x, y, 1) + 38 * in.at(x, y, 2)) >> 7) * 100.0 / 255;
    const int from = params.colors[0].GetRGB()[plane], to = params.colors[1].GetRGB()[plane];
    if (position <= 20 || position > 80) return position <= 20 ? from : to;
    return static_cast<int>((to - from) * (100.0 / 60 * (position - 20)) / 100 + from);
  };
  EXPECT_TRUE(samePixels(applied(IMGGradientMapLensPrep(in.type, &params), in), computedLike(in, expected)));
  EXPECT_EQ(mapped(params, R_IMG_GRAY, {0}), Samples{(38 * 10 + 76 * 250) >> 7});
  EXPECT_EQ(mapped(GradientMapLensParams{}, R_IMG_RGB, {0, 0, 0, 128, 128, 128, 255, 255, 255}),
            (Samples{0, 0, 0, 128, 128, 128, 255, 255, 255}));
}

TEST(GradientMap, LagsInAShortSpanExceptInInks) {
  // Level 102 is position 40, half way.
  const GradientMapLensParams params{2, {38, 42}, {gray(0), gray(200)}};
  // Half way from 0 to 200 would be 100, yet grey gives 70. The inks leave the same level, 255 -
  // 53 - 100 = 102, and do reach 100, stored as 155 of black.
  EXPECT_EQ(mapped(params, R_IMG_GRAY, {97, 102}), (Samples{0, 70}));
  EXPECT_EQ(mapped(params, R_IMG_CMYK, {53, 53, 53, 100}), (Samples{0, 0, 0, 155}));
}

TEST(GradientMap, KeepsLabCenteredOn128) {
  EXPECT_EQ(mapped(GradientMapLensParams{}, R_IMG_LAB, {0, 128, 128, 255, 128, 128}),
            (Samples{0, 128, 128, 255, 128, 128}));
  // At 50.2 percent a is -49.8 and b is -50.2, cut to -49 and -50 before 128 is added.
  GradientMapLensParams params;
  CLR_COLORSPEC::MakeLAB(params.colors[0], 0, -100, 0);
  CLR_COLORSPEC::MakeLAB(params.colors[1], 100, 0, -100);
  // The grey of L 137 is 128, which is 50.2 percent; the blends are cut towards neutral.
  EXPECT_EQ(mapped(params, R_IMG_LAB, {137, 128, 128}), (Samples{50, 128 - 49, 128 - 50}));
}

TEST(GradientMap, TakesAnyCountOfStops) {
  GradientMapLensParams params{INT16_MAX};
  for (uint16_t i = 0; i < IMG_MAX_GRADIENT_STOPS; ++i) {
    // Two stops share each position, so spans of no width occur among them.
    params.positions[i] = i / 2;
    params.colors[i] = gray(i);
  }
  EXPECT_EQ(mapped(params, R_IMG_GRAY, {0, 255}), (Samples{0, 100}));
  params.count = 1;
  EXPECT_EQ(mapped(params, R_IMG_GRAY, {7, 255}), (Samples{7, 255}));
}

TEST(GradientMap, TransformsTheDestinationAndReportsAStopWithoutColor) {
  const ImageHandle source = imageOf(row(R_IMG_GRAY, {0})), destination = imageOf(row(R_IMG_GRAY, {255}));
  GradientMapLensParams params{2, {0, 100}, {gray(1), gray(2)}};
  EXPECT_EQ(runEffect(IMGGradientMapLensPrep(R_IMG_GRAY, &params), source.get(), destination.get()), IMG_OK);
  params.colors[1] = {};
  EXPECT_EQ(runEffect(IMGGradientMapLensPrep(R_IMG_GRAY, &params), source.get(), destination.get()), IMG_ERR_FAILED);
  // Level 255 took the second stop's 2 in the first run, where the source's 0 would have given 1.
  // The failed run left it alone.
  EXPECT_EQ(pictureOf(destination.get()).samples, Samples{2});
  EXPECT_FALSE(IMGGradientMapLensPrep(R_IMG_GRAY, nullptr));
}

}  // namespace
}  // namespace test
