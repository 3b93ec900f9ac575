/*
 * Checks the motion blur against slow models that work out each output sample afresh. For pictures
 * without alpha, `smeared` takes the same angle, distance and edge mode as `motionBlur` and turns
 * them into sums along slanted lines. For layers with alpha, `summedOverTaps` gets its few taps
 * and weights written out by hand. Results must agree exactly, so the order of the integer
 * divisions and shifts in the models is part of what is expected. Where a test gives the effect
 * parameters out of range, the model is given the values they should fold to.
 */
#include <climits>
#include <cmath>

#include "tests/blur/layer.h"

namespace test {
namespace {

// Blue, green, red.
constexpr int kFill[] = {30, 20, 210};

// `kFill` runs in plane order, blue first, while `MakeRGB` takes red first, hence the reversed
// indices.
IMGMAPPARAMS* motionBlur(unsigned type, int angle, int distance, int edge) {
  CLR_COLORSPEC fill;
  CLR_COLORSPEC::MakeRGB(fill, kFill[2], kFill[1], kFill[0]);
  return IMGMotionBlurAnglePrep(type, angle, distance, edge, &fill, {});
}

// The blur of a picture of one tile, summed afresh for every sample.
Picture smeared(const Picture& in, int angle, int distance, int edge) {
  // Angles past 90 become negative, so 150 is taken as -30 and `c` is 3547. The cosine is thus
  // never negative, and the divisions by `c` in `spanOf` keep their lower and upper bounds the
  // right way round.
  const double radians = (angle > 90 ? angle - 180 : angle) * 0.017453292519943295;
  const int c = std::cos(radians) * 4096, s = std::sin(radians) * 4096, right = in.width - 1, top = in.height - 1;
  // The positions along turned line `v` that lie inside the picture. The left and right sides
  // bound them through `c`, the other two through `s`, whose sign decides which comes first. At 0
  // and 90 degrees one divisor is zero, so these return early. A line that misses the picture
  // still gets one position.
  const auto spanOf = [&](int v) -> std::pair<int, int> {
    if (angle == 0) return {0, right};
    if (angle == 90) return {0, top};
    const int first = std::max(v * s / c, ((s > 0 ? 0 : top) * 4096 - v * c) / s);
    const int last = std::min((right * 4096 + v * s) / c, ((s > 0 ? top : 0) * 4096 - v * c) / s);
    return {first, std::max(first, last)};
  };
  const auto valueAt = [&](int u, int v, int plane) {
    const auto [first, last] = spanOf(v);
    // Past the ends of the line, the value is the fill or the pixel at the nearer end. Both are
    // scaled by 4096 to match the weighted sum below.
    if (const int end = std::clamp(u, first, last); end != u) {
      if (edge == IMG_MOTION_EDGE_FILL) return 4096 * kFill[plane];
      return 4096 * in.clamped((end * c - v * s) / 4096, (end * s + v * c) / 4096, plane);
    }
    const int x = std::clamp(u * c - v * s, 0, right * 4096), y = std::clamp(u * s + v * c, 0, top * 4096);
    // The four weights add up to 4096. With `fx` = 1024 and `fy` = 2048, `both` is 512 and the
    // weights are 1536, 512, 1536 and 512.
    const int fx = x % 4096, fy = y % 4096, both = fx * fy / 4096;
    const auto at = [&](int dx, int dy) { return in.clamped(x / 4096 + dx, y / 4096 + dy, plane); };
    return at(0, 0) * (4096 - fx - fy + both) + at(1, 0) * (fx - both) + at(0, 1) * (fy - both) + at(1, 1) * both;
  };
  return computedLike(in, [&](int x, int y, int plane) {
    // `v` is rounded down, and its lost fraction stays in the low 12 bits of `across` to blend
    // lines `v` and `v + 1` later. `u` has no such blend and is rounded to the nearest.
    const int across = y * c - x * s, v = across >> 12, u = (x * c + y * s + 2048) >> 12;
    int low = u - distance / 2, high = low + distance;
    // Clipping also shortens odd distances. For 7, the other modes sum the 7 samples from `u - 2`
    // to `u + 4`, but this one stops at `u + 3`, and sooner at the end of the line. If nothing is
    // left, the single sample at `u + 1` is taken.
    if (edge == IMG_MOTION_EDGE_CLIP) {
      low = std::max(low, spanOf(v).first);
      high = std::min(u + distance / 2, spanOf(v).second);
      if (high <= low) low = u, high = u + 1;
    }
    int lower = 0, upper = 0;
    for (int i = low + 1; i <= high; ++i) lower += valueAt(i, v, plane), upper += valueAt(i, v + 1, plane);
    // Each sum can reach 4096 * 255 * 999, about 1.04 billion, so it is divided by 4096 before the
    // blend multiplies it by up to 4096 again. The other order would overflow an int.
    return (upper / 4096 * (across & 4095) + lower / 4096 * (4096 - (across & 4095))) / ((high - low) * 4096);
  });
}

TEST(MotionBlur, AveragesAlongTheLineByEachEdgeMode) {
  const Picture in = noise(R_IMG_RGB, 31, 19);
  for (const int angle : {0, 1, 30, 45, 90, 91, 150, 179}) {
    for (const int distance : {1, 2, 7, 44}) {
      for (const int edge : {IMG_MOTION_EDGE_CLIP, IMG_MOTION_EDGE_FILL, IMG_MOTION_EDGE_REPLICATE}) {
        EXPECT_TRUE(
            samePixels(applied(motionBlur(in.type, angle, distance, edge), in), smeared(in, angle, distance, edge)))
            << angle << " degrees, distance " << distance << ", edge " << edge;
      }
    }
  }
}

TEST(MotionBlur, ShowsNoSeamsBetweenTiles) {
  const Picture in = noise(R_IMG_CMYK, 290, 9);
  EXPECT_TRUE(samePixels(applied(motionBlur(in.type, 12, 20, IMG_MOTION_EDGE_CLIP), in),
                         smeared(in, 12, 20, IMG_MOTION_EDGE_CLIP)));
  // So far out, the rounded rotation lands beyond a short line's block.
  const Picture wide = flat(R_IMG_GRAY, 12000, 8, {200});
  EXPECT_TRUE(samePixels(applied(motionBlur(wide.type, 30, 2, IMG_MOTION_EDGE_CLIP), wide), wide));
  // Where the turned lines fall several pixels short of their own, across many tile groups.
  const Picture far = noise(R_IMG_GRAY, 12300, 3);
  for (const int edge : {IMG_MOTION_EDGE_CLIP, IMG_MOTION_EDGE_REPLICATE}) {
    EXPECT_TRUE(samePixels(applied(motionBlur(far.type, 20, 2, edge), far), smeared(far, 20, 2, edge))) << edge;
  }
}

TEST(MotionBlur, KeepsAFlatPictureFlatUpToItsRim) {
  const Picture in = flat(R_IMG_GRAY, 40, 30, {200});
  for (int angle = 0; angle < 180; ++angle) {
    for (const int distance : {1, 5, 999}) {
      for (const int edge : {IMG_MOTION_EDGE_CLIP, IMG_MOTION_EDGE_REPLICATE}) {
        ASSERT_TRUE(samePixels(applied(motionBlur(in.type, angle, distance, edge), in), in)) << angle << " degrees";
      }
    }
  }
}

// The expected values show the folding: -90 degrees acts as 90, -400 as 0 and `INT_MAX` as 127.
// Distances stop at 1 and 999, edge mode 7 acts as replicate, and a negative mode leaves the
// picture as it was.
TEST(MotionBlur, FoldsItsParameters) {
  const Picture in = noise(R_IMG_RGB, 12, 9);
  const auto result = [&](int angle, int distance, int edge) {
    return applied(motionBlur(in.type, angle, distance, edge), in);
  };
  EXPECT_TRUE(samePixels(result(-90, -3, 7), smeared(in, 90, 1, IMG_MOTION_EDGE_REPLICATE)));
  EXPECT_TRUE(samePixels(result(-400, 1000, 1), smeared(in, 0, 999, IMG_MOTION_EDGE_FILL)));
  EXPECT_TRUE(samePixels(result(INT_MAX, 5, 0), smeared(in, INT_MAX % 180, 5, IMG_MOTION_EDGE_CLIP)));
  EXPECT_TRUE(samePixels(result(30, 5, -5), in));
}

struct Tap {
  int dx, dy, weight;
};

// Transparent taps count neither in the colour nor in the divisor of the alpha: two taps of weight
// 16 with alphas 0 and 200 give 3200 / 16 = 200, not 100. Without replication, taps beyond the
// picture have alpha 0 and drop out the same way, so clip and fill give equal results.
Layer summedOverTaps(const Layer& in, const std::vector<Tap>& taps, int edge) {
  const int width = in.color.width, height = in.color.height;
  Layer out{in.color, flat(R_IMG_MASK, width, height, {0})};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int color[4] = {}, opacity = 0, weights = 0;
      for (const auto& [dx, dy, weight] : taps) {
        int u = x + dx, v = y + dy;
        if (edge == IMG_MOTION_EDGE_REPLICATE) u = std::clamp(u, 0, width - 1), v = std::clamp(v, 0, height - 1);
        const int alpha = in.alphaAt(u, v);
        if (alpha == 0) continue;
        for (int i = 0; i < in.color.planes; ++i) color[i] += in.color.at(u, v, i) * alpha * weight;
        opacity += alpha * weight;
        weights += weight;
      }
      // With only transparent taps, the source colour stays and the alpha is 0, not what the
      // destination held before.
      if (opacity == 0) continue;
      for (int i = 0; i < in.color.planes; ++i) out.color.at(x, y, i) = color[i] / opacity;
      out.alpha.at(x, y) = opacity / weights;
    }
  }
  return out;
}

TEST(MotionBlur, WithAlphaSumsTheTapsThatAreNotTransparent) {
  struct Case {
    int angle, distance;
    std::vector<Tap> taps;
  };
  const Case cases[] = {
      {0, 1, {{0, 0, 16}, {1, 0, 16}}},
      {90, 1, {{0, 0, 16}, {0, 1, 16}}},
      {0, 2, {{-1, 0, 23}, {0, 0, 20}, {1, 0, 21}}},
      {45, 1, {{0, 0, 19}, {1, 0, 2}, {0, 1, 3}, {1, 1, 8}}},
  };
  // The alpha starts three columns left of the picture and one row above its bottom, so row 0 has
  // no alpha at all.
  const Layer in{noise(R_IMG_RGB, 262, 9), patchyAlpha(270, 8), -3, 1};
  for (const auto& [angle, distance, taps] : cases) {
    for (const int edge : {IMG_MOTION_EDGE_CLIP, IMG_MOTION_EDGE_FILL, IMG_MOTION_EDGE_REPLICATE}) {
      const Layer actual = appliedToLayer(motionBlur(R_IMG_RGB, angle, distance, edge), in);
      EXPECT_TRUE(sameLayers(actual, summedOverTaps(in, taps, edge))) << angle << " degrees, edge " << edge;
    }
  }
  const Layer white{flat(R_IMG_GRAY, 5, 4, {255}), flat(R_IMG_MASK, 5, 4, {255})};
  EXPECT_TRUE(sameLayers(appliedToLayer(motionBlur(R_IMG_GRAY, 130, 999, IMG_MOTION_EDGE_REPLICATE), white), white));
}

}  // namespace
}  // namespace test
