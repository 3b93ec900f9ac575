/*
 * Checks the threshold effect both by effect number, with a parameter record, and through
 * IMGThresholdPrep. Exact samples pin down the modes and channel numbers, noise pictures are
 * compared with a plain formula worked out here, and unknown modes must fail when run. Samples
 * stand in memory order, blue first for RGB.
 */
#include <climits>

#include "tests/support/picture.h"

namespace test {
namespace {

constexpr int kAbove = IMG_THRESHOLD_KEEP_ABOVE, kBelow = IMG_THRESHOLD_KEEP_BELOW, kTwo = IMG_THRESHOLD_TWO_LEVELS;

TEST(Threshold, KeepsOrReplacesByModeAndChannel) {
  struct Case {
    unsigned type;
    ThresholdParams params;
    Samples in, out;
  };
  // After the mode come the low replacement, the threshold and the high replacement. A sample
  // equal to the threshold is neither above nor below it, so 100 becomes 1 in the first case and 2
  // in the second. Replacements wrap to a byte: 257 gives 1 and -1 gives 255. For inks the two
  // keeping modes trade places: keeping above 100 leaves ink 99 and replaces 100.
  const Case cases[] = {
      {R_IMG_GRAY, {0, kAbove, 1, 100, 2}, {99, 100, 101}, {1, 1, 101}},
      {R_IMG_GRAY, {0, kBelow, 1, 100, 2}, {99, 100, 101}, {99, 2, 2}},
      {R_IMG_GRAY, {0, kTwo, 257, 100, -1}, {99, 100, 101}, {1, 1, 255}},
      {R_IMG_GRAY, {0, kAbove, 1, -1, 2}, {0, 255}, {0, 255}},
      {R_IMG_GRAY, {0, kAbove, 1, INT_MAX, 2}, {0, 255}, {1, 1}},
      {R_IMG_GRAY16, {0, kAbove, 1, 127, 2}, {32895, 33000}, {257, 32896}},
      // One channel alone.
      {R_IMG_GRAY16, {1, kAbove, 1, 127, 2}, {32895, 33000}, {257, 33000}},
      {R_IMG_RGB, {1, kTwo, 1, 100, 2}, {50, 50, 150}, {50, 50, 2}},
      {R_IMG_LAB, {-1, kTwo, 1, 100, 2}, {50, 50, 150}, {1, 50, 150}},
      {R_IMG_RGB48, {2, kBelow, 1, 100, 2}, {7, 8, 9, 7, 40000, 9}, {7, 8, 9, 7, 514, 9}},
      {R_IMG_CMYK, {1, kAbove, 1, 100, 2}, {99, 5, 5, 5, 100, 5, 5, 5}, {99, 5, 5, 5, 2, 5, 5, 5}},
      {R_IMG_CMYK, {7, kBelow, 1, 100, 2}, {5, 5, 5, 100, 5, 5, 5, 101}, {5, 5, 5, 1, 5, 5, 5, 101}},
  };
  for (const Case& c : cases) {
    ThresholdParams params = c.params;
    EXPECT_EQ(applied(IMG_EFFECT_THRESHOLD, &params, row(c.type, c.in)).samples, c.out) << &c - cases;
  }
}

TEST(Threshold, JudgesColorsByLuminanceAndInksByDarkness) {
  for (const unsigned type : {R_IMG_RGB, R_IMG_RGB48}) {
    const Picture in = noise(type, 300, 20);
    const int step = type == R_IMG_RGB48 ? 257 : 1;
    const auto expected = [&](int x, int y, int plane) {
      const auto byte = [&](int i) { return in.at(x, y, i) / step; };
      return ((11 * byte(0) + 59 * byte(1) + 30 * byte(2)) / 100 > 127 ? byte(plane) : 9) * step;
    };
    EXPECT_TRUE(
        samePixels(applied(IMGThresholdPrep(type, 0, kAbove, 9, 127, 255, nullptr), in), computedLike(in, expected)));
  }

  const Picture inks = noise(R_IMG_CMYK, 300, 20);
  const auto expected = [&](int x, int y, int plane) {
    const auto ink = [&](int i) { return std::min(inks.at(x, y, i) + inks.at(x, y, 3), 255); };
    // Lightness is truncated before it is turned into darkness, so darkness rounds up: a weighted
    // ink sum of 19950 leaves 5550, hence 55, and a darkness of 200, which is replaced.
    return 255 - (25500 - 30 * ink(0) - 59 * ink(1) - 11 * ink(2)) / 100 < 200 ? inks.at(x, y, plane) : 250;
  };
  EXPECT_TRUE(samePixels(applied(IMGThresholdPrep(inks.type, 0, kAbove, 9, 200, 250, nullptr), inks),
                         computedLike(inks, expected)));
}

TEST(Threshold, RefusesAnUnknownMode) {
  const ImageHandle image = imageOf(noise(R_IMG_RGB, 600, 2));
  for (const int mode : {-1, 3}) {
    EXPECT_EQ(runEffect(IMGThresholdPrep(R_IMG_RGB, 0, mode, 0, 127, 255, nullptr), image.get(), image.get()),
              IMG_ERR_UNSUPPORTED);
  }
}

}  // namespace
}  // namespace test
