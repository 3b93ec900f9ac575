/*
 * Checks the emboss effect against a direct calculation of its relief. For each pixel, reliefAt
 * reads two points at opposite offsets along a slant, interpolates each from up to four samples,
 * and takes their scaled difference; placesOf decides what is read at the limits. The tests add
 * that relief to the source, check the base colours with a picture that has no relief, and finally
 * let the source's alpha draw an outline. Comparisons are exact, so the order of shifts and
 * products is part of the expectation.
 */
#include <array>

#include "tests/support/picture.h"

namespace test {
namespace {

// A direction and a depth, with the offset that they come to along each axis: whole pixels, 128ths and their side.
struct Offset {
  // The fraction is never negative; the side tells which neighbour it leans to, so {-7, 9, -1}
  // means 7 + 9 / 128 pixels towards lower coordinates.
  int whole, fraction, side;
};

struct Slant {
  int direction, depth;
  Offset x, y;
};

// The offset is half the depth, turned by the direction: depth 4 at 45 degrees gives 2 * 0.7071 =
// 1 + 53 / 128. The table also fixes the limits: direction -10 acts as 0, depth 99 as 20 and depth
// 0 as 1.
constexpr Slant kSlants[] = {
    {-10, 4, {2, 0, 1}, {0, 0, 1}},    {45, 4, {1, 53, 1}, {1, 53, 1}},    {90, 3, {0, 0, 1}, {1, 64, 1}},
    {135, 99, {-7, 9, -1}, {7, 9, 1}}, {200, 0, {0, 60, -1}, {0, 21, -1}}, {290, 5, {0, 109, 1}, {-2, 44, -1}},
};

enum Edges { kPlain, kColorWithAlpha, kAlpha };

// A point's two columns or rows; -1 for one that reads 0.
std::array<int, 2> placesOf(int own, const Offset& offset, int sign, int first, int last, Edges edges) {
  const int near = own + sign * offset.whole, far = near + sign * offset.side;
  // A point outside the limits falls back to the pixel's own place on this axis, or reads 0 for
  // alpha.
  if (near < first || near > last) return edges == kAlpha ? std::array{-1, -1} : std::array{own, own};
  // Plain pictures give up interpolation as soon as the nearer place is on the border, even if the
  // farther one lies inside: with first = 0, near = 0 and side 1 they read {0, 0}, where the other
  // modes read {0, 1}.
  if (edges == kPlain ? near == first || near == last : far < first || far > last) {
    return {near, edges == kAlpha ? -1 : near};
  }
  return {near, far};
}

int reliefAt(const Picture& in, int x, int y, int plane, const Slant& s, int gain, const tagRECT& limits, Edges edges) {
  const auto point = [&](int sign) {
    const auto columns = placesOf(x, s.x, sign, limits.left, limits.right, edges);
    const auto rows = placesOf(y, s.y, sign, limits.bottom, limits.top, edges);
    int64_t sum = 0;
    for (const int i : {0, 1}) {
      for (const int j : {0, 1}) {
        const int64_t sample = columns[i] < 0 || rows[j] < 0 ? 0 : in.at(columns[i], rows[j], plane);
        // The two axis weights multiply to at most 128 * 128, which the shift by 14 removes. Each
        // of the four terms is rounded down on its own; shifting the total instead could give
        // other results.
        sum += sample * (i ? s.x.fraction : 128 - s.x.fraction) * (j ? s.y.fraction : 128 - s.y.fraction) * gain >> 14;
      }
    }
    return static_cast<int>(sum);
  };
  return (point(1) - point(-1)) >> 7;
}

TEST(Emboss, AddsTheDifferenceOfTwoInterpolatedPoints) {
  const Picture in = noise(R_IMG_RGB, 270, 24);
  for (const Slant& slant : kSlants) {
    // The gain is the level in 128ths, 30 * 128 / 100 = 38, and a level of 600 is held at 500,
    // which gives 640.
    for (const auto& [level, gain] : {std::pair{30, 38}, {600, 640}}) {
      const Picture expected = computedLike(in, [&, gain = gain](int x, int y, int p) {
        return std::clamp(in.at(x, y, p) + reliefAt(in, x, y, p, slant, gain, in.rect(), kPlain), 0, 255);
      });
      IMGMAPPARAMS* effect = IMGEmbossPrep(in.type, slant.depth, level, slant.direction, IMG_EMBOSS_ON_SOURCE, {}, {});
      EXPECT_TRUE(samePixels(applied(effect, in), expected)) << slant.direction << " degrees, level " << level;
    }
  }
}

TEST(Emboss, GivesAFlatPictureItsBase) {
  const auto baseOf = [](unsigned type, int mode) {
    // A single pixel has no differences, so only the base is left. Mode 7 takes the given colour,
    // stored with blue first.
    return applied(IMGEmbossPrep(type, 3, 100, 45, mode, {CLR_RGB, {200, 90, 30}}, {}), noise(type, 1, 1)).samples;
  };
  EXPECT_EQ(baseOf(R_IMG_RGB, IMG_EMBOSS_ON_GRAY), (Samples{128, 128, 128}));
  EXPECT_EQ(baseOf(R_IMG_CMYK, IMG_EMBOSS_ON_BLACK), (Samples{0, 0, 0, 255}));
  EXPECT_EQ(baseOf(R_IMG_RGB, 7), (Samples{30, 90, 200}));
}

TEST(Emboss, OutlinesTheSourcesAlphaWithinTheRegion) {
  constexpr int kWidth = 280, kHeight = 24;
  const Picture alpha = computed(R_IMG_MASK, kWidth, kHeight, [](int x, int y, int) {
    return Samples{255, 0, 90, 255}[(x / 30 + y / 18) % 4];
  });
  const Picture alphaBefore = flat(R_IMG_MASK, kWidth, kHeight, {77});
  struct Case {
    unsigned type;
    tagRECT region;
    bool keepsAlpha;
  };
  for (const Case& c : {Case{R_IMG_RGB, alpha.rect(), true}, {R_IMG_LAB, {20, 19, 250, 3}, false}}) {
    const Picture in = noise(c.type, kWidth, kHeight), before = noise(c.type, kWidth, kHeight, 2);
    for (const Slant& slant : kSlants) {
      SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << slant.direction << " degrees");
      const ImageHandle source = imageOf(in, alpha);
      const ImageHandle destination = c.keepsAlpha ? imageOf(before, alphaBefore) : imageOf(before);
      const Effect effect(IMGEmbossPrep(c.type, slant.depth, 50, slant.direction, IMG_EMBOSS_ON_SOURCE, {}, {}));
      EFFECT_DATA run = wholeRun(source.get(), destination.get());
      // The region limits what the relief may read; the comparison still covers the whole picture.
      run.srcRegion = c.region;
      ASSERT_EQ(IMGDoImageEx(&run, effect.get(), nullptr), IMG_OK);

      const Picture expected = computedLike(in, [&](int x, int y, int p) {
        // The order of the cases matters: clear pixels keep the destination, an outline wins over
        // the colours' own relief, and in Lab it also sets a and b to the neutral 128.
        if (alpha.at(x, y) == 0) return before.at(x, y, p);
        const int outline = reliefAt(alpha, x, y, 0, slant, 64, c.region, kAlpha);
        if (outline != 0 && c.type == R_IMG_LAB && p > 0) return 128;
        const int relief = outline != 0 ? -outline : reliefAt(in, x, y, p, slant, 64, c.region, kColorWithAlpha);
        return std::clamp(in.at(x, y, p) + relief, 0, 255);
      });
      EXPECT_TRUE(samePixels(pictureOf(destination.get()), expected));
      if (!c.keepsAlpha) continue;
      const auto passedOn = [&](int x, int y, int) { return (alpha.at(x, y) ? alpha : alphaBefore).at(x, y); };
      EXPECT_TRUE(samePixels(alphaOf(destination.get()), computedLike(alpha, passedOn)));
    }
  }
}

}  // namespace
}  // namespace test
