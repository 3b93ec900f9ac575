/*
 * Checks the filters that compute a pixel from its three by three neighbourhood, each against a
 * rule written out as a lambda. follows() makes a noisy picture of the effect's own type, runs the
 * effect from one image to another, and compares the result with byRule(), which hands the rule
 * each window and clamps its answer. The rules repeat the filters' integer arithmetic, truncation
 * and table roots included, so the order of multiplications, divisions and shifts in them matters.
 * The last test reaches some of the filters by effect number, with results small enough to work
 * out by hand.
 */
#include <array>
#include <cmath>
#include <numeric>

#include "tests/support/picture.h"

namespace test {
namespace {

// Rows from the top down.
using Nine = std::array<int, 9>;
using Rule = std::function<int(const Nine&, int plane)>;
constexpr int kCentre = 4, kRight = 5;

// Noise that grows from none to full contrast along the rows, and crosses a tile border.
Picture risingNoise(unsigned type) {
  const Picture grain = noise(type, 300, 40);
  return computedLike(grain, [&](int x, int y, int plane) {
    // The factor x * x / 20000 passes 1 near column 141 and reaches about 4.5 at the right edge,
    // where many samples clamp to 0 or 255.
    return std::clamp(y * 6 + (grain.at(x, y, plane) - 128) * x * x / 20000, 0, 255);
  });
}

Picture byRule(const Picture& in, const Rule& rule) {
  return computedLike(in, [&](int x, int y, int plane) {
    Nine window;
    // Index 0 is the pixel at (x - 1, y + 1) and index 8 the one at (x + 1, y - 1), as y grows
    // upward.
    for (int i = 0; i < 9; ++i) window[i] = in.clamped(x + i % 3 - 1, y + 1 - i / 3, plane);
    return std::clamp(rule(window, plane), 0, 255);
  });
}

testing::AssertionResult follows(IMGMAPPARAMS* effect, const Rule& rule, int layout = RIP_TILED) {
  const Picture in = risingNoise(effect->imageType);
  const ImageHandle from = imageOf(in, layout), to = imageOf(in, layout);
  EXPECT_EQ(runEffect(effect, from.get(), to.get()), IMG_OK);
  return samePixels(pictureOf(to.get()), byRule(in, rule));
}

int dot(const Nine& a, const Nine& b) { return std::inner_product(a.begin(), a.end(), b.begin(), 0); }
int sum(const Nine& w) { return std::accumulate(w.begin(), w.end(), 0); }
// Division truncates toward zero, and a negative percentage moves away from the target: from 100
// to 80, 83 gives 84 and -83 gives 116.
int toward(int from, int to, int percent) { return from + (to - from) * percent / 100; }

int tableRoot(int v) {
  if (v <= 1 || v > 130815) return static_cast<int>(std::sqrt(v));
  // Buckets are 8, 64 and 512 wide, and a root is taken at the middle of its bucket: 100 falls in
  // bucket 13, whose middle 108 gives 10. The limit 130815 is the last value with index 703.
  // Values just under a switch, such as 2047, already get the next range's first index, 256, so
  // the root is chosen by index and not by value.
  const int i = v <= 2047 ? (v + 4) >> 3 : v <= 16383 ? ((v + 32) >> 6) + 224 : ((v + 256) >> 9) + 448;
  return std::lround(std::sqrt(i < 256 ? 8 * (i + 0.5) : i < 480 ? 64 * (i - 224 + 0.5) : 512 * (i - 448 + 0.5)));
}

int paperOf(unsigned type, int plane) { return type == R_IMG_CMYK ? 0 : type == R_IMG_LAB && plane > 0 ? 128 : 255; }

int inked(bool isEdge, unsigned type, const Nine& w, int plane) {
  if (!isEdge) return paperOf(type, plane);
  // In Lab an edge pixel copies its right neighbour; elsewhere it takes the opposite of paper.
  return type == R_IMG_LAB ? w[kRight] : 255 - paperOf(type, plane);
}

// Tiled, their rows are read where they lie; in one block, from a padded copy.
TEST(ThreeByThree, SmoothAndSoftenMoveTowardTheirMeans) {
  for (const int layout : {RIP_TILED, RIP_ONE_BLOCK}) {
    for (const int level : {-5, 37, 300}) {
      EXPECT_TRUE(follows(
          IMGCnvSmoothPrep(R_IMG_RGB, level),
          [&](const Nine& w, int) { return toward(w[kCentre], (sum(w) + w[kCentre]) / 10, std::clamp(level, 0, 100)); },
          layout))
          << layout;
      EXPECT_TRUE(follows(
          IMGCnvSoftenPrep(R_IMG_CMYK, level),
          [&](const Nine& w, int) {
            return toward(w[kCentre], dot(w, {1, 2, 1, 2, 4, 2, 1, 2, 1}) / 16, std::clamp(level, 1, 100));
          },
          layout))
          << layout;
    }
  }
}

TEST(ThreeByThree, DirectionalFiltersTakeTheFirstOfTheNearestOrFarthestLines) {
  const auto meanOfLine = [](const Nine& w, int sign) {
    // Ends 0 to 3 paired with 8 - end give the four lines through the centre. On a tie min returns
    // the earliest, so their order counts; sign -1 turns nearest into farthest.
    const auto mean = [&](int end) { return (w[end] + w[kCentre] + w[8 - end]) / 3; };
    return std::ranges::min(std::array{mean(0), mean(1), mean(2), mean(3)}, {},
                            [&](int m) { return sign * std::abs(m - w[kCentre]); });
  };
  EXPECT_TRUE(follows(IMGCnvDirectionalSmoothPrep(R_IMG_RGB, 83),
                      [&](const Nine& w, int) { return toward(w[kCentre], meanOfLine(w, 1), 83); }));
  EXPECT_TRUE(follows(IMGCnvDirectionalSharpenPrep(R_IMG_GRAY, 83),
                      [&](const Nine& w, int) { return toward(w[kCentre], meanOfLine(w, -1), -83); }));
}

TEST(ThreeByThree, AdaptiveUnsharpFollowsTheDeviation) {
  for (const auto& [percent, level] : {std::pair{0, 2}, {60, 153}, {100, 256}}) {
    EXPECT_TRUE(follows(IMGCnvAdaptiveUnsharpPrep(R_IMG_RGB, percent), [level = level](const Nine& w, int) {
      // 114 / 1024 stands in for a ninth: a flat window of 100 has the sum 900 and gives 100
      // again.
      const int mean = sum(w) * 114 >> 10, detail = w[kCentre] - mean;
      const int deviation = tableRoot((dot(w, w) - 2 * mean * sum(w) + 9 * mean * mean) * 114 >> 10);
      // The test for 1 also keeps a flat window from dividing by zero. Detail 40 with deviation 20
      // and level 153 adds 38 * 153 >> 8 = 22; the shift rounds down, so detail -40 adds -23.
      return w[kCentre] + (deviation <= 1 ? 0 : (detail - detail / deviation) * level >> 8);
    }));
  }
}

TEST(ThreeByThree, PsychedelicWrapsAndSetsTheThirdPlaneApart) {
  for (const unsigned type : {R_IMG_RGB, R_IMG_CMYK, R_IMG_GRAY}) {
    EXPECT_TRUE(follows(IMGCnvPsychedelicPrep(type, 300), [&](const Nine& w, int plane) {
      const int change = w[kCentre] - (plane == 2 || type == R_IMG_GRAY ? sum(w) : sum(w) % 9);
      // The amount 300 is held to 255, and the product wraps to 16 bits before the division. In a
      // flat window of 100, the third plane has change -800: -204000 wraps to -7392, which adds
      // -73 and leaves 27.
      return w[kCentre] + static_cast<int16_t>(change * 255) / 100;
    }));
  }
}

TEST(ThreeByThree, RemoveNoiseTakesTheMedianBeyondItsThreshold) {
  for (const auto& [threshold, automatic] : {std::pair{10, 0}, {-1, 0}, {256, 0}, {200, -3}}) {
    // A limit of -1 lets even a difference of 0 pass, so the median is always taken, and a nonzero
    // automatic overrides the threshold of 200. With 256 the pixel always stays.
    const int limit = automatic ? -1 : threshold;
    EXPECT_TRUE(follows(IMGCnvRemoveNoisePrep(R_IMG_RGB, threshold, automatic), [&](Nine w, int) {
      // Read before sorting, which moves the centre sample; the window is taken by value for the
      // same reason.
      const int own = w[kCentre];
      std::ranges::sort(w);
      return std::abs(w[4] - own) > limit ? w[4] : own;
    }));
  }
}

TEST(ThreeByThree, EdgeDetectAddsItsResponseToTheBackground) {
  struct Case {
    unsigned type;
    int mode, sensitivity;
    Samples background;
  };
  const Case cases[] = {
      {R_IMG_RGB, IMG_EDGE_DETECT_ON_COLOR, 1, {30, 90, 200}},
      {R_IMG_RGB, -1, 99, {255, 255, 255}},
      {R_IMG_LAB, IMG_EDGE_DETECT_ON_WHITE, 3, {255, 128, 128}},
      {R_IMG_CMYK, IMG_EDGE_DETECT_ON_BLACK, 2, {0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    // Planes run blue, green, red, so this colour appears as 30, 90, 200 in the first case's
    // background.
    IMGMAPPARAMS* effect = IMGCnvEdgeDetectPrep(c.type, c.mode, c.sensitivity, {CLR_RGB, {200, 90, 30}}, {});
    EXPECT_TRUE(follows(effect, [&](const Nine& w, int plane) {
      const int response = (9 * w[kCentre] - sum(w)) * std::min(c.sensitivity, 10);
      // A response above 160 starts from the inverted background, so on white 200 gives 200 + 0
      // and stays visible, while 100 clamps to 255.
      return response + (response > 160 ? 255 - c.background[plane] : c.background[plane]);
    }));
  }
}

TEST(ThreeByThree, FindEdgesDrawsTheGradientSoftOrSolid) {
  const auto gradient = [](const Nine& w) {
    // The two sums are differences across the diagonals. Each can reach 765, so their squares can
    // exceed the range of the table.
    const int p = dot(w, {0, -1, -1, 1, 0, -1, 1, 1, 0}), q = dot(w, {1, 1, 0, 1, 0, -1, 0, -1, -1});
    return tableRoot(p * p + q * q);
  };
  for (const unsigned type : {R_IMG_RGB, R_IMG_CMYK, R_IMG_LAB}) {
    for (const int percent : {20, 47, 100}) {
      const int level = percent * 255 / 100;
      EXPECT_TRUE(follows(IMGCnvFindEdgesPrep(type, IMG_FIND_EDGES_SOFT, percent), [&](const Nine& w, int plane) {
        // The exclusive or inverts the gradient on paper 255, leaves it on 0, and on 128 keeps a
        // zero gradient neutral.
        return std::min(gradient(w) * level / 120, 255) ^ paperOf(type, plane);
      }));
      EXPECT_TRUE(follows(IMGCnvFindEdgesPrep(type, 7, percent), [&](const Nine& w, int plane) {
        // At 20 percent the level is 51, so a gradient of 69 is the first drawn; at 100 percent, 1
        // is enough.
        return inked(3 * gradient(w) > 255 - level, type, w, plane);
      }));
    }
  }
}

TEST(ThreeByThree, ContourRunsOnEitherSideOfTheThreshold) {
  for (const unsigned type : {R_IMG_GRAY, R_IMG_CMYK, R_IMG_LAB}) {
    for (const int threshold : {1, 100, 255}) {
      EXPECT_TRUE(follows(IMGCnvContourPrep(type, IMG_CONTOUR_INSIDE, threshold), [&](const Nine& w, int plane) {
        // With threshold 100, a centre of 100 beside a 99 is an inside edge; beside a 101 it is an
        // outside edge instead.
        return inked(w[kCentre] >= threshold && std::ranges::min(w) < threshold, type, w, plane);
      }));
      EXPECT_TRUE(follows(IMGCnvContourPrep(type, IMG_CONTOUR_OUTSIDE, threshold), [&](const Nine& w, int plane) {
        return inked(w[kCentre] <= threshold && std::ranges::max(w) > threshold, type, w, plane);
      }));
    }
  }
}

TEST(ThreeByThree, AreReachedByNumber) {
  const Picture spot = computed(R_IMG_GRAY, 3, 3, [](int x, int y, int) { return x == 1 && y == 1 ? 255 : 0; });
  SmoothParams smooth{50};
  SoftenParams soften{100};
  PsychedelicParams psychedelic{10};
  // The spot differs from its median by exactly 255, which is not beyond the threshold of 255, so
  // the automatic flag alone decides whether it goes.
  RemoveNoiseParams automatic{255, 1}, never{255, 0};
  // The mean is (255 + 255) / 10 = 51, and half the way from 255 is 153. Softening gives 255 * 4 /
  // 16 = 63.
  EXPECT_EQ(applied(IMG_EFFECT_SMOOTH, &smooth, spot).at(1, 1), 153);
  EXPECT_EQ(applied(IMG_EFFECT_SOFTEN, &soften, spot).at(1, 1), 63);
  EXPECT_EQ(applied(IMG_EFFECT_PSYCHEDELIC, &psychedelic, row(R_IMG_GRAY, {100})).at(0, 0), 100 - 80);
  EXPECT_EQ(applied(IMG_EFFECT_REMOVE_NOISE, &automatic, spot).at(1, 1), 0);
  EXPECT_EQ(applied(IMG_EFFECT_REMOVE_NOISE, &never, spot).at(1, 1), 255);
}

}  // namespace
}  // namespace test
