/*
 * Tests the effects that map samples through tables: tone curves, posterizing, gamma, solarizing,
 * bit planes, colour balance and inversion. Grey cases pin single levels and the limits put on
 * settings, while other tests work out the rule for whole pictures, at 8 and at 16 bits. The
 * expected formulas use the same order of truncations as the effects, so rearranging their
 * arithmetic can break a test by one level.
 */
#include <cmath>

#include "tests/support/picture.h"

namespace test {
namespace {

TEST(TableEffects, MapGreyLevelsByTheirCurves) {
  struct Case {
    IMGMAPPARAMS* effect;
    Samples in, out;
  };
  // Settings out of range act like the nearest limit: a contrast of 999 like 100, bit 9 like bit
  // 7. Posterizing rounds to the nearest step, so with 4 levels, 85 apart, 42 gives 0 and 43 gives
  // 85. At 99 the steps are 8 apart, and 252 would reach 256 but is held to 255.
  const Case cases[] = {
      {IMGAdjustBCIPrep(R_IMG_GRAY, 0, -100, 0), {0, 254, 255}, {127, 127, 128}},
      {IMGAdjustBCIPrep(R_IMG_GRAY, 0, 999, 0), {64, 128, 191, 255}, {0, 128, 254, 255}},
      {IMGAdjustBCIPrep(R_IMG_GRAY, -10, 0, 50), {0, 101, 200}, {0, 101 + 50 - 25, 255}},
      {IMGPosterizePrep(R_IMG_GRAY, -5), {127, 128}, {0, 255}},
      {IMGPosterizePrep(R_IMG_GRAY, 4), {42, 43, 128, 213}, {0, 85, 170, 255}},
      {IMGPosterizePrep(R_IMG_GRAY, 99), {3, 4, 251, 252}, {0, 8, 248, 255}},
      {IMGGammaPrep(R_IMG_GRAY, 200), {0, 1, 64, 128, 255}, {0, 15, 127, 180, 255}},
      {IMGGammaPrep(R_IMG_GRAY, 0), {200, 255}, {0, 255}},
      {IMGSolarizePrep(R_IMG_GRAY, 127), {5, 127, 128, 255}, {5, 127, 127, 0}},
      {IMGSolarizePrep(R_IMG_GRAY, 300), {127, 128}, {255, 255}},
      {IMGBitPlanesPrep(R_IMG_GRAY, 9, 0, 0), {127, 128}, {0, 255}},
      // Grey takes the red curve, from which keeping the luminance takes 0.299 x 50 again.
      {IMGAdjustCBalancePrep(R_IMG_GRAY, 50, 0, 0, 1, 1, 1, 1), {100}, {100 + 50 - 14}},
  };
  for (const auto& [effect, in, out] : cases) EXPECT_EQ(applied(effect, row(R_IMG_GRAY, in)).samples, out);
}

// The weights stand for shadows, midtones and highlights. With shadows alone, black takes the
// whole shift, 64 takes half of it and 192 none.
TEST(TableEffects, ColorBalanceWeighsEachChannelsShiftByTone) {
  const Picture greys = row(R_IMG_RGB, {0, 0, 0, 64, 64, 64, 192, 192, 192});
  EXPECT_EQ(applied(IMGAdjustCBalancePrep(R_IMG_RGB, 40, -20, 10, 1, 0, 0, 0), greys).samples,
            (Samples{10, 0, 40, 69, 54, 84, 192, 192, 192}));
  // The huge weight must push red to its limit without wrapping round, while the channels with no
  // shift stay at 192.
  EXPECT_EQ(applied(IMGAdjustCBalancePrep(R_IMG_RGB, 100, 0, 0, 0, 0, INT32_MAX, 0), greys).pixel(2, 0),
            (Samples{192, 192, 255}));
}

TEST(TableEffects, UseFullTablesFor16BitSamples) {
  const Picture in = noise(R_IMG_RGB48, 40, 30);
  const auto expect = [&](IMGMAPPARAMS* effect, auto rule) {
    EXPECT_TRUE(samePixels(applied(effect, in), computedLike(in, [&](int x, int y, int plane) {
                             return static_cast<int>(std::clamp<double>(rule(in.at(x, y, plane), plane), 0, 65535));
                           })));
  };
  expect(IMGGammaPrep(in.type, 220), [](int v, int) { return std::pow(v / 65535.0, 100.0 / 220) * 65535; });
  // Planes run blue, green, red while the arguments run red, green, blue, so the bits appear here
  // in reverse.
  expect(IMGBitPlanesPrep(in.type, 15, 3, 0), [](int v, int plane) {
    return (v >> Samples{0, 3, 15}[plane] & 1) * 65535;
  });
  expect(IMGSolarizePrep(in.type, 200), [](int v, int) { return (v < 32768 ? v : 65535 - v) * 200 * 257 / 32767; });
  // Three levels lie 32767 apart, so white comes out as 65534, not 65535.
  expect(IMGPosterizePrep(in.type, 3), [](int v, int) { return (v + 16383) / 32767 * 32767; });
  expect(IMGAdjustCBalancePrep(in.type, 10, 0, -5, 1, 1, 1, 0), [](int v, int plane) {
    return v + 256 * Samples{-5, 0, 10}[plane];
  });
  // The 16-bit rule keeps its fractions until the end, unlike the grey rule, which truncates at
  // each step.
  expect(IMGAdjustBCIPrep(in.type, 7, 20, -10), [](int v, int) {
    const double spread = v * (65535 + 13107.0) / 65535 - 6553.5;
    return spread * -10 / 100 + spread + 7 * 65535.0 / 100;
  });
}

Picture everyLevel(unsigned type) {
  const int levels = type == R_IMG_GRAY ? 256 : 65536;
  // Counts up along the rows, so each level occurs once in a plane.
  return computed(type, 256, levels / 256, [](int x, int y, int) { return y * 256 + x; });
}

TEST(TableEffects, BrightnessContrastIntensityFollowTheirRuleAtEveryLevel) {
  const Picture in = everyLevel(R_IMG_GRAY);
  const int settings[][3] = {{7, 20, -10}, {-37, 63, 81}, {100, -100, 100}, {-100, 100, -100}, {55, -9, 0}};
  for (const auto& [brightness, contrast, intensity] : settings) {
    // Half of the added spread, taken off again to keep the middle in place. With 7, 20 and -10,
    // level 100 spreads to 119 - 25 = 94, then loses 9 and gains 17, which makes 102.
    const int reach = contrast * 255 / 100 / 2;
    const Picture expected = computedLike(in, [&, brightness = brightness, intensity = intensity](int x, int y, int) {
      const int spread = in.at(x, y) * (255 + 2 * reach) / 255 - reach;
      return std::clamp(spread + spread * intensity / 100 + brightness * 255 / 100, 0, 255);
    });
    EXPECT_TRUE(samePixels(applied(IMGAdjustBCIPrep(in.type, brightness, contrast, intensity), in), expected))
        << brightness << " " << contrast << " " << intensity;
  }
}

TEST(TableEffects, ColorBalanceWeighsTonesAt16Bits) {
  // Weights other than 1 leave a remainder in each shift, whose rounding the rule fixes.
  const Picture in = everyLevel(R_IMG_RGB48);
  const int64_t half = 32768;
  for (const int preserve : {0, 1}) {
    const int64_t shift[] = {-45, 33, 71};  // blue, green, red in memory order
    const Picture expected = computedLike(in, [&](int x, int y, int plane) {
      const int64_t i = in.at(x, y, plane);
      // The weight runs from 3 at black through -2 at the middle towards 5 at white, scaled by
      // half.
      const int64_t weight = i <= half ? (half - i) * 3 + i * -2 : (i - half) * 5 + (65536 - i) * -2;
      int64_t moved[3];
      // The division comes before the 256, so the shift is a whole number of 8-bit levels: for
      // red, level 0 moves by 213 of them and level 1 by 212.
      for (int k = 0; k < 3; ++k) moved[k] = i + weight * shift[k] / half * 256;
      // Keeping the luminance takes the same amount from each channel, so all three must be moved,
      // and left unclamped, before it is known.
      const int64_t gain = preserve ? (299 * moved[2] + 587 * moved[1] + 114 * moved[0]) / 1000 - i : 0;
      return static_cast<int>(std::clamp<int64_t>(moved[plane] - gain, 0, 65535));
    });
    EXPECT_TRUE(samePixels(applied(IMGAdjustCBalancePrep(in.type, 71, 33, -45, 3, -2, 5, preserve), in), expected))
        << preserve;
  }
}

TEST(TableEffects, TakeCmykAndLabThroughRgb) {
  // A dark red and a light grey, which two levels turn into red and white.
  EXPECT_EQ(applied(IMGPosterizePrep(R_IMG_CMYK, 2), row(R_IMG_CMYK, {0, 200, 200, 60, 0, 0, 0, 40})).samples,
            (Samples{0, 255, 255, 0, 0, 0, 0, 0}));
  // Lab's colour planes are stored with 128 added, so 128, 128 is neutral and the sums show the
  // signed values of pure red.
  EXPECT_EQ(applied(IMGPosterizePrep(R_IMG_LAB, 2), row(R_IMG_LAB, {110, 188, 168, 220, 128, 128})).samples,
            (Samples{136, 128 + 80, 128 + 67, 255, 128, 128}));
}

TEST(Invert, GivesFullScaleMinusTheSample) {
  // A width of 261 leaves the last byte of a one-bit row partly filled.
  for (const auto& [type, fullScale] : {std::pair{R_IMG_CMYK, 255}, {R_IMG_RGB48, 65535}, {R_IMG_BW, 1}}) {
    const Picture in = noise(type, 261, 3);
    const Picture expected =
        computedLike(in, [&, top = fullScale](int x, int y, int p) { return top - in.at(x, y, p); });
    EXPECT_TRUE(samePixels(applied(IMGInvertPrep(type), in), expected));
  }
}

}  // namespace
}  // namespace test
