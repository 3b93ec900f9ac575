/*
 * Compares the scatter effect with a model that walks the pixels row by row and draws two offsets
 * for each from one generator, so a single draw too many or too few would shift the source of each
 * later pixel.
 */
#include "tests/support/picture.h"

namespace test {
namespace {

// The offsets that a run on one band draws.
class Dice {
 public:
  // Distance 10 gives -5 to 4, and 7 gives -3 to 3. The first roll(10) has state 2745024, hence
  // 41, then 1 - 5 = -4.
  int roll(int distance) {
    state_ = state_ * 214013 + 2531011;
    return static_cast<int>(state_ >> 16 & 1023) % distance - distance / 2;
  }

 private:
  uint32_t state_ = 1;
};

TEST(Scatter, PicksByTheRandomSequenceAndCarriesAlphaInsideTheRegion) {
  const Picture picture = noise(R_IMG_CMYK, 40, 30), alpha = noise(R_IMG_MASK, 40, 30, 2);
  const tagRECT region{2, 27, 36, 1};
  Picture expected = picture, expectedAlpha = alpha;
  Dice dice;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const int u = x + dice.roll(10), v = y + dice.roll(7);
      // Colour from outside the region comes from its nearest edge pixel, while alpha from there
      // is 0.
      for (int p = 0; p < 4; ++p) expected.at(x, y, p) = picture.at(std::clamp(u, 2, 36), std::clamp(v, 1, 27), p);
      expectedAlpha.at(x, y) = region.contains(u, v) ? alpha.at(u, v) : 0;
    }
  }

  const ImageHandle image = imageOf(picture, alpha);
  EFFECT_DATA run = wholeRun(image.get(), image.get());
  run.srcRegion = region;
  ASSERT_EQ(IMGDoImageEx(&run, Effect(IMGScatterPrep(R_IMG_CMYK, 10, 7)).get(), nullptr), IMG_OK);
  EXPECT_TRUE(samePixels(pictureOf(image.get()), expected));
  EXPECT_TRUE(samePixels(alphaOf(image.get()), expectedAlpha));
}

TEST(Scatter, ClampsItsDistancesAndRunsByNumber) {
  const Picture picture = noise(R_IMG_RGB, 200, 9);
  ScatterParams params{5000, -3};
  Dice dice;
  int column = 0;
  const Picture expected = computedLike(picture, [&](int x, int y, int plane) {
    // Only plane 0 draws, so it must come first for each pixel. 5000 counts as 1000 and -3 as 1,
    // whose roll is 0 but still uses up a draw.
    if (plane == 0) column = x + dice.roll(1000), dice.roll(1);
    return picture.clamped(column, y, plane);
  });
  EXPECT_TRUE(samePixels(applied(IMG_EFFECT_SCATTER, &params, picture), expected));
}

}  // namespace
}  // namespace test
