/*
 * Checks the radial blur against models that list the points of each pixel's path and average the
 * picture there. `arcOf` and `rayOf` give the paths for pictures without alpha; with alpha, spins
 * use `arcWithAlphaOf` and zooms use `rayOf` in whole steps. The two `blurredSlowly` overloads
 * then walk these points, kept in sixteenths of a pixel, and differ in weighting and in what they
 * do when no sample counts. Rounding differs between the paths on purpose of an exact match, so
 * the helpers cannot be merged. The last tests cover long paths and far centres, where sums,
 * rounding and running time are under strain.
 */
#include "blur/radial.h"

#include <climits>
#include <cmath>
#include <numbers>

#include "tests/blur/layer.h"

namespace test {
namespace {

using std::numbers::pi;

struct Setting {
  IMGMAPPARAMS* prepare(unsigned type) const { return IMGRadialBlurPrep(type, mode, amount, x, y, fast); }
  double density() const { return fast ? 0.7 : 1.5; }

  int mode, amount, x, y, fast;
};

// In sixteenths of a pixel.
using Points = std::vector<std::pair<int, int>>;

// Turns a direction by a fixed angle with the addition formulas. Both new values are built in a
// pair before either is assigned, since the sine still needs the old cosine.
template <class Number, class Rescale>
void turn(Number& cosine, Number& sine, Number byCosine, Number bySine, Rescale rescale) {
  std::tie(cosine, sine) =
      std::pair(rescale(cosine * byCosine - sine * bySine), rescale(sine * byCosine + cosine * bySine));
}

// The arc is centred on the pixel's own direction, and the count grows with its length: at
// distance 10, 100 degrees and density 1.5 it is int(13.09 + 1.5) = 14. Each turn comes before its
// point is stored, so the first point lies one step past the start and the last at the end.
Points arcOf(const Setting& blur, double dx, double dy) {
  const double length = std::sqrt(dx * dx + dy * dy), degree = pi / 180;
  const int count = length * blur.amount * degree * 0.5 * blur.density() + 1.5, radius = length;
  const double start = std::atan2(dy, dx) - blur.amount / 2.0 * degree, step = blur.amount * degree / count;
  double cosine = std::cos(start), sine = std::sin(start);
  int fixedCosine = cosine * 32768, fixedSine = sine * 32768;
  Points points;
  for (int i = 0; i < count; ++i) {
    // Below radius 256 the direction is held in 15-bit fixed point, and its rounding error builds
    // up from turn to turn. Replacing this with doubles would move some points.
    if (radius >= 256) {
      turn(cosine, sine, std::cos(step), std::sin(step), std::identity());
      points.emplace_back(int(16 * radius * cosine) + 16 * blur.x, int(16 * radius * sine) + 16 * blur.y);
    } else {
      turn<int>(fixedCosine, fixedSine, std::cos(step) * 32768, std::sin(step) * 32768, [](int v) { return v >> 15; });
      points.emplace_back(16 * radius * fixedCosine / 32768 + 16 * blur.x,
                          16 * radius * fixedSine / 32768 + 16 * blur.y);
    }
  }
  return points;
}

// The ray runs outwards, from 1 - `share` / 2 to about 1 + `share` / 2 of the pixel's distance
// from the centre. An amount of 100 gives a `share` of 0.5, and so a path from 0.75 to 1.25.
Points rayOf(const Setting& blur, double dx, double dy, bool inWholeSteps) {
  const double share = blur.amount / 200.0;
  const int pixels = std::sqrt(dx * dx + dy * dy) * share + 1.5;
  const double step = share / pixels * 16;
  const auto along = [&](int i, double d, int centre) -> int {
    // Here the sum is cut to an integer once, with the centre included; below, the start and the
    // step are cut separately. The difference shows for negative offsets: with `d` = -1, amount 33
    // and centre 30, the start is 465.32, which would give 465 here but is 480 - 14 = 466 below.
    if (i > 0 && !inWholeSteps) return i * d * step * 1.5 / blur.density() + d * (16 - 8 * share) + 16 * centre;
    return int(d * (16 - 8 * share)) + 16 * centre + i * int(d * step * 1.5 / blur.density());
  };
  Points points;
  for (int i = 0; i < pixels * blur.density() / 1.5; ++i)
    points.emplace_back(along(i, dx, blur.x), along(i, dy, blur.y));
  return points;
}

// In the outermost columns and rows only the other axis is blended. Elsewhere the weights add up
// to 256 but are not quite bilinear, because of the 15s: with both fractions 8 they are 80, 56, 56
// and 64.
int interpolated(const Picture& in, int x16, int y16, int plane) {
  const int x = x16 >> 4, y = y16 >> 4, fx = x16 & 15, fy = y16 & 15;
  const auto at = [&](int dx, int dy) { return in.clamped(x + dx, y + dy, plane); };
  if (x < 0 || x == in.width - 1) return (at(0, 0) * (16 - fy) + at(0, 1) * fy) >> 4;
  if (y < 0 || y == in.height - 1) return (at(0, 0) * (16 - fx) + at(1, 0) * fx) >> 4;
  const int right = (15 - fy) * fx, up = (15 - fx) * fy, both = fx * fy;
  return (at(0, 0) * (256 - right - up - both) + at(1, 0) * right + at(0, 1) * up + at(1, 1) * both) >> 8;
}

Picture blurredSlowly(const Picture& in, const Setting& blur) {
  const bool spins = blur.mode == IMG_RADIAL_SPIN;
  return computedLike(in, [&](int x, int y, int plane) {
    if (x == blur.x && y == blur.y) return in.at(x, y, plane);
    const Points points = spins ? arcOf(blur, x - blur.x, y - blur.y) : rayOf(blur, x - blur.x, y - blur.y, false);
    int sum = 0, count = 0;
    for (const auto& [u, v] : points) {
      // Points may lie up to one pixel before the first column or row. An arc can leave the
      // picture and return, so its outside points are skipped, whereas a ray ends at the first
      // one.
      if (!tagRECT{-1, in.height - 1, in.width - 1, -1}.contains(u >> 4, v >> 4)) {
        if (spins) continue;
        break;
      }
      // Arcs of 255 points or more read the nearest lower pixel without interpolation.
      sum += spins && points.size() >= 255 ? in.clamped(u >> 4, v >> 4, plane) : interpolated(in, u, v, plane);
      ++count;
    }
    // A path with no usable point keeps the pixel. This happens when a zoom's centre is far
    // outside: for centre 200 and amount 100, the ray of column 11 starts at column 58, beyond a
    // picture 12 wide.
    return count == 0 ? in.at(x, y, plane) : (sum + count / 2) / count;
  });
}

// Near and far centres, short and long paths, and both densities.
constexpr Setting kSettings[] = {
    {IMG_RADIAL_SPIN, 9, 20, 5, 0},
    {IMG_RADIAL_SPIN, 100, 10, -3, 0},
    {IMG_RADIAL_SPIN, 3, 130, -2000, 1},
    {IMG_RADIAL_ZOOM, 100, 200, 4, 0},
    {7, 33, -40, 30, 1},
};

TEST(RadialBlur, AveragesAlongArcsAndRays) {
  for (const Picture& in : {noise(R_IMG_RGB, 290, 9), noise(R_IMG_GRAY, 12, 280), noise(R_IMG_CMYK, 25, 7)}) {
    for (const Setting& blur : kSettings) {
      EXPECT_TRUE(samePixels(applied(blur.prepare(in.type), in), blurredSlowly(in, blur))) << &blur - kSettings;
    }
  }
}

TEST(RadialBlur, ClampsTheAmount) {
  const Picture in = noise(R_IMG_GRAY, 30, 20);
  for (const auto& [given, taken] : {std::pair{0, 1}, {250, 100}}) {
    EXPECT_TRUE(samePixels(applied(IMGRadialBlurPrep(in.type, IMG_RADIAL_SPIN, given, 3, 4, 0), in),
                           blurredSlowly(in, {IMG_RADIAL_SPIN, taken, 3, 4, 0})));
  }
}

// Unlike `arcOf`, this keeps the fraction of the radius, rounds down and includes one extra point,
// a step beyond the arc's end.
Points arcWithAlphaOf(const Setting& blur, double dx, double dy) {
  const double length = std::sqrt(dx * dx + dy * dy), half = blur.amount * pi / 360;
  const int count = 1 + int(1.5 * blur.density() * length * half);
  const double start = std::atan2(dy, dx) - half, step = blur.amount * pi / 180 / count;
  double cosine = std::cos(start), sine = std::sin(start);
  Points points;
  for (int i = 0; i <= count; ++i) {
    turn(cosine, sine, std::cos(step), std::sin(step), std::identity());
    points.emplace_back(std::floor(16 * (cosine * length + blur.x)), std::floor(16 * (sine * length + blur.y)));
  }
  return points;
}

Layer blurredSlowly(const Layer& in, const Setting& blur) {
  const bool spins = blur.mode == IMG_RADIAL_SPIN;
  Layer out{in.color, flat(R_IMG_MASK, in.color.width, in.color.height, {kAlphaBefore})};
  for (int y = 0; y < in.color.height; ++y) {
    for (int x = 0; x < in.color.width; ++x) {
      const int dx = x - blur.x, dy = y - blur.y;
      if (dx == 0 && dy == 0) {
        out.alpha.at(x, y) = in.alphaAt(x, y);
        continue;
      }
      // One sample adds up to 255 * 256 * 255 to a colour sum, so 32 bits would be too few after
      // about 129 opaque white samples.
      int64_t color[4] = {}, total = 0, count = 0;
      for (const auto& [u, v] : spins ? arcWithAlphaOf(blur, dx, dy) : rayOf(blur, dx, dy, true)) {
        if (!in.covers(u >> 4, v >> 4)) {
          if (spins) continue;
          break;
        }
        ++count;
        for (const int column : {u >> 4, (u >> 4) + 1}) {
          for (const int line : {v >> 4, (v >> 4) + 1}) {
            const int weight =
                in.alphaAt(column, line) * (16 - std::abs(16 * column - u)) * (16 - std::abs(16 * line - v));
            for (int i = 0; i < in.color.planes; ++i) color[i] += weight * in.color.clamped(column, line, i);
            total += weight;
          }
        }
      }
      // Without any opacity, both the source colour and the destination's earlier alpha stay.
      if (total == 0) continue;
      for (int i = 0; i < in.color.planes; ++i) out.color.at(x, y, i) = (color[i] + total / 2) / total;
      // Transparent samples inside the alpha image do lower the alpha: a sample on a pixel of
      // alpha 200 adds 51200, and with a transparent one beside it this gives 51200 / 2 >> 8 =
      // 100.
      out.alpha.at(x, y) = total / count >> 8;
    }
  }
  return out;
}

TEST(RadialBlur, WithAlphaWeighsTheSamplesInsideTheAlphaImage) {
  const Picture color = noise(R_IMG_RGB, 290, 9);
  for (const Layer& in : {Layer{color, patchyAlpha(290, 9)}, Layer{color, patchyAlpha(280, 20), -6, 2}}) {
    for (const Setting& blur : kSettings) {
      EXPECT_TRUE(sameLayers(appliedToLayer(blur.prepare(color.type), in), blurredSlowly(in, blur)))
          << &blur - kSettings;
    }
  }
}

// At radius 60000 the samples are about 0.89 pixels apart, so some 790 of them fall within the 700
// rows. Their colour sum is about 13 billion, well past 2^32.
TEST(RadialBlur, WithAlphaKeepsWhiteWhiteOnLongPaths) {
  const Layer white{flat(R_IMG_GRAY, 3, 700, {255}), flat(R_IMG_MASK, 3, 700, {255})};
  const Layer out = appliedToLayer(IMGRadialBlurPrep(R_IMG_GRAY, IMG_RADIAL_SPIN, 2, -60000, 350, 0), white);
  EXPECT_TRUE(samePixels(out.color, white.color));
}

// Around such a centre the arc is almost a vertical line, so a column should take its mean, 30 * x
// + 4 * 2.5. The tolerance of 35 allows for a slip of one column, worth 30. The second check
// proves that the blur took place, since these two pixels differ by 20 in the input.
TEST(RadialBlur, SpinsInStraightLinesAroundAFarCenter) {
  const Picture in = computed(R_IMG_GRAY, 8, 6, [](int x, int y, int) { return 30 * x + 4 * y; });
  const Picture columnMeans = computedLike(in, [](int x, int, int) { return 30 * x + 10; });
  for (const int centreX : {-5000, 40000, 300000, INT_MIN}) {
    const Setting blur{IMG_RADIAL_SPIN, 100, centreX, 3, 0};
    // A sample may round into the next column.
    const Picture plain = applied(blur.prepare(in.type), in);
    const Picture withAlpha = appliedToLayer(blur.prepare(in.type), {in, flat(R_IMG_MASK, 8, 6, {255})}).color;
    for (const Picture& out : {plain, withAlpha}) {
      EXPECT_TRUE(samePixels(out, columnMeans, 35)) << centreX;
      EXPECT_LT(out.at(4, 5) - out.at(4, 0), 12) << centreX;
    }
  }
}

// A spin about a far centre has tens of thousands of directions on each side of a pixel that no sample of a small
// picture can meet. None of them may cost a turn.
TEST(RadialBlur, TurnsOnlyThroughTheDirectionsNearItsPixel) {
  const double radius = 100000, half = 50 * pi / 180, reach = 570;
  const auto count = static_cast<int64_t>(radius * 100 * pi / 180 * 0.5 * 1.5 + 1.5);
  // The arc has 130901 directions about 1.33 pixels apart at this radius, of which at most some
  // 1715 may be turned through.
  const zeb::Arc arc{-half, half, 2 * half / static_cast<double>(count), count};
  int64_t visited = 0;
  double nearest = pi;
  const int64_t turned = arc.forEachDirection(radius, reach, [&](double cosine, double sine) {
    ++visited;
    nearest = std::min(nearest, std::abs(std::atan2(sine, cosine)));
  });
  EXPECT_EQ(turned, visited);
  // Twice the directions whose points lie within reach on either side.
  EXPECT_LT(turned, 4 * reach / (radius * arc.step) + 5);
  // The pixel's own direction is 0, and skipping must not jump over it.
  EXPECT_LT(nearest, arc.step);
}

}  // namespace
}  // namespace test
