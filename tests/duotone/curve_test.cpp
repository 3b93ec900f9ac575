/*
 * Checks the table of 256 amounts that DUOCreateLinePoints makes from an ink's handles. The number
 * of handles that count picks the curve: none keeps the table, one gives a constant, two a line,
 * three a parabola and more a chain of cubics. A handle does not count if its amount lies outside
 * 0..255 or an earlier valid one has its level.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/duotones.h"

namespace test {
namespace {

using Curve = std::vector<int>;

Curve curveOf(const Points& points, int answer = 1) {
  const DuotoneHandle duotone = newDuotone();
  setHandles(duotone->ink[0], points);
  EXPECT_EQ(DUOCreateLinePoints(duotone->ink), answer);
  return {std::begin(duotone->ink[0].curve), std::end(duotone->ink[0].curve)};
}

Curve tabulated(auto amountAt) {
  Curve curve;
  // Amounts are clamped first and then cut to whole numbers, so 252.9 becomes 252.
  for (int level = 0; level < 256; ++level) curve.push_back(int(std::clamp<double>(amountAt(level), 0, 255)));
  return curve;
}

double cubicAt(const HANDLEPOINT* four, double x) {
  const auto weight = [&](int own, int a, int b, int c) {
    const auto product = [&](double at) { return (at - four[a].x) * (at - four[b].x) * (at - four[c].x); };
    // The quotient is 1 at the handle's own x and 0 at the other three, so the sum passes through
    // all four.
    return product(x) / product(four[own].x) * four[own].y;
  };
  return weight(0, 1, 2, 3) + weight(1, 0, 2, 3) + weight(2, 0, 1, 3) + weight(3, 0, 1, 2);
}

TEST(Curve, OfTwoHandlesIsALineOverAllLevels) {
  EXPECT_EQ(curveOf({{0, 255}, {255, 0}}), tabulated([](int x) { return 255 - x; }));
  // The levels of the two handles do not matter: the line has 0 at level 0 and 128 at level 255.
  EXPECT_EQ(curveOf({{40, 0}, {90, 128}}), tabulated([](int x) { return 128 * x / 255; }));
  EXPECT_EQ(curveOf({{0, 200}, {9, 256}, {99, -1}, {255, 100}}), tabulated([](int x) { return 200 - 100 * x / 255; }));
  // This line runs from -255 to 255 and passes by the middle handle: level 127 gives -1, clamped
  // to 0, and level 128 gives 1.
  EXPECT_EQ(curveOf({{0, -255}, {9, 9}, {255, 255}}), tabulated([](int x) { return 2 * x - 255; }));
}

TEST(Curve, OfOneIsConstantAndOfNoneIsKept) {
  EXPECT_EQ(curveOf({{0, -1}, {77, 42}, {255, 256}}), Curve(256, 42));
  // A new duotone starts with the straight table, and an answer of 0 leaves it so.
  EXPECT_EQ(curveOf({{0, -1}, {255, 256}}, 0), tabulated([](int x) { return x; }));
}

TEST(Curve, OfThreeIsAParabola) {
  EXPECT_EQ(curveOf({{0, 0}, {64, 32}, {128, 128}}), tabulated([](int x) { return x * x / 128; }));
  // The parabola gives about 252.9 at level 65 and 255.8 at 66, and does not fall below 255 again.
  const Curve steep = curveOf({{0, 0}, {64, 250}, {255, 255}});
  EXPECT_EQ(steep[64], 250);
  EXPECT_LT(steep[65], 255);
  EXPECT_EQ(Curve(steep.begin() + 66, steep.end()), Curve(190, 255));
}

TEST(Curve, OfMoreIsAChainOfCubics) {
  const Points points{{0, 10}, {30, 0}, {90, 200}, {160, 40}, {200, 250}, {255, 130}};
  // The cubic through the first four handles serves up to level 90, its third handle; the next one
  // takes over up to 160.
  EXPECT_EQ(curveOf(points), tabulated([&](int x) { return cubicAt(&points[(x > 90) + (x > 160)], x); }));

  // The window moves by one handle a level, however many the level has passed.
  const Points early{{-50, 10}, {-40, 90}, {-30, 20}, {-20, 70}, {100, 200}, {255, 130}};
  // Level 0 is already past the third handle of windows 0 and 1 but only reaches window 1; level 1
  // reaches window 2.
  EXPECT_EQ(curveOf(early), tabulated([&](int x) { return cubicAt(&early[x == 0 ? 1 : 2], x); }));

  // At level 0 three differences of about 32767 multiply to 3.5e13, more than 32 bits hold.
  const Points far{{-32768, 0}, {-32767, 255}, {32766, 255}, {32767, 3}};
  EXPECT_EQ(curveOf(far), tabulated([&](int x) { return cubicAt(&far[0], x); }));
}

TEST(Curve, TakesOnlyTheFirstValidHandleAtAnX) {
  // 300 is out of range, so 90 is the first valid amount at level 64, and both 10 and the later 20
  // are dropped.
  EXPECT_EQ(curveOf({{0, 0}, {64, 300}, {64, 90}, {64, 10}, {180, 100}, {64, 20}, {255, 255}}),
            curveOf({{0, 0}, {64, 90}, {180, 100}, {255, 255}}));
  EXPECT_EQ(curveOf({{0, 0}, {255, 100}, {255, 255}}), curveOf({{0, 0}, {255, 100}}));
  EXPECT_EQ(curveOf({{5, 60}, {5, 70}, {5, 80}}), Curve(256, 60));
}

}  // namespace
}  // namespace test
