/*
 * Checks the low-pass, high-pass and unsharp filters, which all build on the same tent-shaped
 * blur. `tentBlurred` models that blur, and `filtered` moves each sample by a percentage towards a
 * target worked out from its difference from the blur. The tests give the models the clamped
 * radius, percentage and threshold, so they also pin down those limits.
 */
#include "tests/support/picture.h"

namespace test {
namespace {

// The weights fall off linearly from the middle: radius 2 has 1, 2, 3, 2, 1 in each direction, 81
// in all. Samples beyond the picture repeat its edge.
Picture tentBlurred(const Picture& in, int radius) {
  const int side = radius + 1, shift = radius > 15 ? 3 : 0;
  // The division by the total weight is a multiplication by a reciprocal, and the added 1 keeps
  // white white. For radius 2 the factor is 207127, and 20655 * 207127 >> 24 is 255; with 207126
  // it would be 254. The product needs 64 bits.
  const int64_t factor = (1 << 24) / (side * side * side * side >> shift) + 1;
  const auto sumAlong = [&](const Picture& from, int dx, int dy) {
    return computedLike(from, [&](int x, int y, int plane) {
      int sum = 0;
      for (int d = -radius; d <= radius; ++d) sum += (side - std::abs(d)) * from.clamped(x + d * dx, y + d * dy, plane);
      return sum;
    });
  };
  const Picture sums = sumAlong(sumAlong(in, 1, 0), 0, 1);
  return computedLike(in, [&](int x, int y, int plane) { return (sums.at(x, y, plane) >> shift) * factor >> 24; });
}

// `target(sample, difference from the blur)` is where a sample would go at 100 percent.
Picture filtered(const Picture& in, int radius, int percent, const std::function<int(int, int)>& target) {
  const Picture blurred = tentBlurred(in, radius);
  return computedLike(in, [&](int x, int y, int plane) {
    const int sample = in.at(x, y, plane);
    const int change = target(sample, sample - blurred.at(x, y, plane)) - sample;
    // The percentage is first cut to 256ths: 37 percent becomes 94, so a change of 100 moves the
    // sample by 9400 / 256 = 36.
    return std::clamp(sample + change * (percent * 256 / 100) / 256, 0, 255);
  });
}

TEST(TentFilters, LowPassAtFullStrengthIsTheBlur) {
  for (const Picture& in : {noise(R_IMG_RGB, 270, 30), noise(R_IMG_GRAY, 3, 280), noise(R_IMG_CMYK, 260, 2),
                            flat(R_IMG_GRAY, 9, 9, {255})}) {
    for (const int radius : {-4, 2, 15, 16, 25}) {
      const Picture expected = tentBlurred(in, std::clamp(radius, 1, 20));
      EXPECT_TRUE(samePixels(applied(IMGKrnLowPassPrep(in.type, radius, 170), in), expected)) << radius;
    }
  }
}

TEST(TentFilters, MoveEachSampleTowardsTheirResultByThePercentage) {
  const Picture in = noise(R_IMG_RGB, 70, 20);
  const auto lowPass = [](int sample, int detail) { return sample - detail; };
  // A difference of 128 or more either way would not fit around the middle grey, so the sample is
  // kept.
  const auto highPass = [](int sample, int detail) { return std::abs(detail) < 128 ? detail + 128 : sample; };
  const auto unsharp = [](int threshold) {
    return [=](int sample, int detail) {
      if (detail >= threshold) return sample + detail - threshold;
      return detail <= -threshold ? sample + detail + threshold : sample;
    };
  };
  UnsharpMaskParams params{4, 150, 10};
  const std::pair<Picture, Picture> cases[] = {
      {applied(IMGKrnLowPassPrep(in.type, 3, 37), in), filtered(in, 3, 37, lowPass)},
      {applied(IMGKrnLowPassPrep(in.type, 3, -1), in), in},
      {applied(IMGKrnHighPassPrep(in.type, 5, 101), in), filtered(in, 5, 100, highPass)},
      {applied(IMGKrnHighPassPrep(in.type, 5, 0), in), filtered(in, 5, 1, highPass)},
      {applied(IMGKrnUnsharpMaskPrep(in.type, 2, 900, -3), in), filtered(in, 2, 500, unsharp(0))},
      {applied(IMGKrnUnsharpMaskPrep(in.type, 2, 500, 65536), in), in},
      {applied(IMG_EFFECT_UNSHARP_MASK, &params, in), filtered(in, 4, 150, unsharp(10))},
  };
  for (const auto& pair : cases) EXPECT_TRUE(samePixels(pair.first, pair.second)) << "case " << &pair - cases;
}

}  // namespace
}  // namespace test
