/*
 * Checks pinch, swirl, ripple, zigzag, sphere and cylinder effects against models of where each
 * output pixel comes from. In most tests `Setting::expect` receives an effect and a function for
 * one pixel, which works out a source position and samples it through `byPoint` or, from four
 * corners, `byArea`. The models copy the rounding too, including the steps through single
 * precision, so rearranging a formula can break an exact match. Further tests cover reuse of a
 * prepared effect, refusals, extreme parameters and large coordinates.
 */
#include <climits>
#include <cmath>

#include "tests/distort/model.h"

namespace test {
namespace {

constexpr double kQuarter = 1.5707963267948966;
constexpr double kDegree = 0.017453292519943295;
constexpr int kMiddle = IMG_CENTRE_OF_BOUNDS;

int middleX(const Setting& s) { return (s.bounds.left + s.bounds.right) / 2; }
int middleY(const Setting& s) { return (s.bounds.top + s.bounds.bottom) / 2; }

// Through memory, so that the compiler cannot lose the rounding.
double narrowed(double value) {
  volatile float single = static_cast<float>(value);
  return single;
}

// `kMiddle` as the horizontal centre puts both coordinates in the middle of the bounds, and the 12
// is then ignored. An amount of -150 counts as -100.
TEST(Pinch, ScalesOffsetsInsideTheEllipse) {
  for (const Setting& s : settings()) {
    for (const int amount : {-150, 60}) {
      const int cx = amount < 0 ? middleX(s) : 30, cy = amount < 0 ? middleY(s) : 12;
      s.expect(IMGPinchPrep(s.source.type, amount, amount < 0 ? kMiddle : 30, 12), [&](int x, int y) {
        const int dx = x - cx, dy = y - cy;
        const double u = dx * (1.0 / (s.bounds.width() / 2)), v = dy * (1.0 / (s.bounds.height() / 2));
        const double sine = std::sin(std::sqrt(u * u + v * v) * kQuarter), k = amount < 0 ? 1 : 0.6;
        // The factor is 1 at the rim for both signs, so there is no seam with the untouched pixels
        // outside. Halfway to the rim the squared sine is 0.5: negative amounts read from half the
        // offset, while 60 turns an offset of 10 into 10 + 5 * 0.6 = 13.
        const double f = u * u + v * v >= 1 ? 1 : amount < 0 ? sine * sine : 2 - sine * sine;
        return s.byPoint(x, y, {(dx * f - dx) * k + x, (dy * f - dy) * k + y});
      });
    }
  }
}

TEST(Swirl, TurnsOneWayByPointAndTheOtherByArea) {
  for (const Setting& s : settings()) {
    const double rx = (s.bounds.width() - 1) / 2, ry = (s.bounds.height() - 1) / 2;
    // The turn is greatest at the centre and fades to nothing at the rim; positions on or outside
    // the ellipse give no result. A centre whose `x` is 0 stands for the middle, so this helper
    // cannot model a centre in column 0.
    const auto turned = [&](double x, double y, int degrees, Spot centre = {}) -> std::optional<Spot> {
      if (centre.x == 0) centre = {1.0 * middleX(s), 1.0 * middleY(s)};
      const double u = (x - centre.x) * (1 / rx), v = (y - centre.y) * (1 / ry);
      if (u * u + v * v >= 1) return std::nullopt;
      const double a = (1 - std::sin(std::sqrt(u * u + v * v) * kQuarter)) * (degrees * kDegree);
      return Spot{centre.x + rx * (u * std::cos(a) - v * std::sin(a)),
                  centre.y + ry * (u * std::sin(a) + v * std::cos(a))};
    };
    // Sampling by point turns against the sign of the angle, by 3959 degrees at most, whereas
    // sampling by area further down turns with it.
    for (const auto& [angle, turn] : {std::pair{5000, -3959}, {0, 0}}) {
      s.expect(IMGSwirlPrep(s.source.type, angle, kMiddle, 0, 7), [&, turn = turn](int x, int y) {
        return s.byPoint(x, y, turned(x, y, turn).value_or(Spot{1.0 * x, 1.0 * y}), 63, s.bounds);
      });
    }
    // The ellipse reaches past the picture's left edge, and past both ends of some tiles' rows.
    s.expect(IMGSwirlPrep(s.source.type, -200, 40, 150, 7), [&](int x, int y) {
      return s.byPoint(x, y, turned(x, y, 200, {40, 150}).value_or(Spot{1.0 * x, 1.0 * y}), 63, s.bounds);
    });
    s.expect(IMGSwirlPrep(s.source.type, 130, kMiddle, 0, IMG_SAMPLE_BY_AREA), [&](int x, int y) {
      std::array<Spot, 4> corners{{{-0.5, 0.5}, {-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}}};
      for (Spot& corner : corners) {
        const std::optional<Spot> at = turned(x + corner.x, y + corner.y, 130);
        // If even one corner falls outside the ellipse, the whole pixel stays in place, since a
        // quad with some corners turned and others not would be badly stretched.
        if (!at) return s.byPoint(x, y, {1.0 * x, 1.0 * y}, 63, s.bounds);
        corner = {narrowed(at->x), narrowed(at->y)};
      }
      return s.byArea(corners);
    });
  }
}

TEST(Ripple, SwaysByOneOrTwoWaves) {
  struct Case {
    int perpendicular, form, angle, quality;
  };
  for (const Setting& s : settings()) {
    for (const Case c : {Case{0, 0, -5, 1}, {0, 1, 90, 1}, {7, 3, 37, 1}, {0, 1, 0, 0}, {1, 0, 111, 0}}) {
      // Wavelength and amplitude are percentages of the mean side. With a mean side of 100, the
      // wavelength is 23 pixels and an amplitude of 9 sways by 4.5 pixels to either side.
      const double side = (s.bounds.width() + s.bounds.height()) * 0.5, k = 1 / side * 628.318530718 / 23;
      const double sine = std::sin(std::max(c.angle, 0) * kDegree), cosine = std::cos(std::max(c.angle, 0) * kDegree);
      const auto wave = [&](int amplitude, double at, double phase) {
        const double height = amplitude / 200.0 * side * 100;
        if (c.form == 0) return height / 100 * std::sin(k * at);
        // Every form but 0 adds a second wave, three times as frequent and a third as high.
        return height / 100 * std::sin(k * at + phase) + height / 300 * std::sin(3 * k * at);
      };
      const auto from = [&](int x, int y) {
        // Summed up from the tile's corner; at a right angle the rounding of that shows.
        const int left = x - x % RIP_TILE_SIDE, bottom = y - y % RIP_TILE_SIDE;
        double u = left * cosine + bottom * sine, v = bottom * cosine - left * sine;
        for (int row = bottom; row < y; ++row) u += sine, v += cosine;
        for (int column = left; column < x; ++column) u += cosine, v -= sine;
        // The waves are applied in turned coordinates, `u` along the angle and `v` across it, and
        // the result is turned back. The second wave reads the unswayed `u`, not `along`.
        const double along = u - wave(9, v, 0.5235987755983);
        const double across = c.perpendicular ? v - wave(13, u, -0.5235987755983) : v;
        return Spot{cosine * along - sine * across, sine * along + cosine * across};
      };
      s.expect(IMGRipplePrep(s.source.type, c.perpendicular, c.form, 23, 9, 13, c.angle, c.quality), [&](int x, int y) {
        // Neighbouring pixels work out their shared corners by the same function, so the areas
        // they sample meet.
        if (c.quality) return s.byPoint(x, y, from(x, y), 61);
        return s.byArea({from(x, y), from(x, y + 1), from(x + 1, y + 1), from(x + 1, y)});
      });
    }
  }
}

// Three waves of amplitude 30 and damping 12 about the middle.
Pixel zigzagged(const Setting& s, int style, int quality, int x, int y) {
  const int side = std::min(s.bounds.width(), s.bounds.height()), cx = middleX(s), cy = middleY(s);
  // `kx` and `ky` shrink the longer side, so that the ellipse in the bounds becomes a circle of
  // this radius, in whole pixels.
  const double kx = 1.0 * side / s.bounds.width(), ky = 1.0 * side / s.bounds.height(), radius = side / 2;
  // The wave comes from a table with four entries per pixel of radius. A turn holds angles that
  // die away exponentially and never quite end. The other styles hold offsets that drop to 2/3 and
  // then 1/3 from ring to ring; 1 - cosine is zero where rings meet, so these drops cause no jump.
  const auto entry = [&](int i) {
    const double rho = i / 4.0, cosine = std::cos(rho * (4 * kQuarter / (radius / 3)));
    if (style == IMG_ZIGZAG_TURN) return -cosine * (30 * 0.01 * kQuarter) * std::exp(-rho * (12 * 0.1) / radius);
    return rho > radius ? 0 : (1 - cosine) * (30 * 0.01 * (radius * -0.25)) * ((3 - int(rho / (radius / 3))) / 3.0);
  };
  const auto distance = [&](double right, double up) {
    const double u = (x - cx + right) * kx + 0.5, v = (y - cy + up) * ky + 0.5;
    return std::sqrt(u * u + v * v);
  };
  const auto moved = [&](double r, bool isCorner) -> Spot {
    // The offset is interpolated between two table entries. For corners the fraction is taken
    // after rounding to single precision, but the index before it.
    const int i = 4 * r;
    const double f = (isCorner ? narrowed(4 * r) : 4 * r) - i, t = (1 - f) * entry(i) + f * entry(i + 1);
    // Within the first quarter pixel `i` is 0, and the scale is taken from `r` to avoid dividing
    // by a radius near zero.
    const double g = i ? t / r + 1 : r, a = std::atan2((y - cy) * ky + 0.5, (x - cx) * kx + 0.5) - t;
    if (style == IMG_ZIGZAG_DIAGONAL) return {x - t, y + t};
    if (style == IMG_ZIGZAG_RADIAL) return {cx + (x - cx) * g, cy + (y - cy) * g};
    return {narrowed(std::cos(a) * (r * (1 / kx)) + cx), narrowed(std::sin(a) * (r * (1 / ky)) + cy)};
  };
  // The turn style has no rim and moves pixels outside the circle as well.
  const bool isInside = style == IMG_ZIGZAG_TURN || distance(0, 0) < radius;
  if (isInside && quality == IMG_SAMPLE_BY_AREA) {
    const auto corner = [&](double right, double up) {
      const Spot at = moved(distance(right, up), true);
      return Spot{narrowed(narrowed(at.x) - 0.5), narrowed(narrowed(at.y) - 0.5)};
    };
    return s.byArea({corner(-0.5, -0.5), corner(-0.5, 0.5), corner(0.5, 0.5), corner(0.5, -0.5)});
  }
  const Spot at = isInside ? moved(distance(0, 0), false) : Spot{1.0 * x, 1.0 * y};
  // Positions are lowered by half a pixel. With alpha, one that this alone would push out of the
  // region is held at the edge: for edge 0, 0.3 becomes 0 and not -0.2.
  const auto lowered = [&](double c, int edge) { return s.hasAlpha && c >= edge && c - 0.5 < edge ? edge : c - 0.5; };
  return s.byPoint(x, y, {lowered(at.x, s.region.left), lowered(at.y, s.region.bottom)});
}

TEST(Zigzag, MovesPixelsInEachStyle) {
  for (const Setting& s : settings()) {
    for (const int style : {IMG_ZIGZAG_DIAGONAL, IMG_ZIGZAG_RADIAL, IMG_ZIGZAG_TURN}) {
      for (const int quality : {IMG_SAMPLE_BY_AREA, IMG_SAMPLE_BY_POINT}) {
        SCOPED_TRACE(testing::Message() << "style " << style << ", quality " << quality);
        s.expect(IMGZigzagPrep(s.source.type, 3, 30, 12, style, 5, kMiddle, quality),
                 [&](int x, int y) { return zigzagged(s, style, quality, x, y); });
      }
    }
  }
}

TEST(Zigzag, RebuildsItsTableForARunThatReachesFarther) {
  const auto prepare = [] { return IMGZigzagPrep(R_IMG_GRAY, 3, 30, 5, IMG_ZIGZAG_TURN, kMiddle, kMiddle, 1); };
  const Effect reused(prepare());
  // The small picture comes first, so a table sized for it would be too short for the second run.
  // The result must equal that of a freshly prepared effect.
  for (const int side : {9, 120}) {
    const Picture picture = noise(R_IMG_GRAY, side, side);
    const ImageHandle image = imageOf(picture);
    EFFECT_DATA run = wholeRun(image.get(), image.get());
    ASSERT_EQ(IMGDoImageEx(&run, reused.get(), nullptr), IMG_OK);
    EXPECT_TRUE(samePixels(pictureOf(image.get()), applied(prepare(), picture)));
  }
}

IMGMAPPARAMS* mapObject(unsigned type, int percent, int mode, int quality, int x = 0, int y = 0) {
  return IMGMapObjectPrep(type, percent, x, y, mode, IMG_MAP_SPHERE, IMG_MAP_ROWS, IMG_MAP_COLUMNS, quality, quality);
}

// Percentages are limited to 100 and scaled by 0.05, giving 2.25 for -45 and 5 for 300.
TEST(Sphere, ScalesOffsetsByItsProfilesAndCopiesAtZero) {
  for (const Setting& s : settings()) {
    for (const int percent : {-45, 0, 300}) {
      const int cx = middleX(s) + 3, cy = middleY(s) - 2;
      const double rx = s.bounds.width() * 0.5, ry = s.bounds.height() * 0.5, k = percent < 0 ? 2.25 : 5;
      const auto from = [&](double x, double y) -> std::optional<Spot> {
        const double u = (x - cx) * (1 / rx), v = (y - cy) * (1 / ry);
        if (percent == 0 || u * u + v * v >= 1) return std::nullopt;
        // The squared radius is cut to hundredths, with 0.005 as the least value, which also keeps
        // the division by `r` from meeting zero. At a squared radius of 0.25, `t` is 1.4142 for
        // negative percentages and 0.6667 for positive ones.
        const double r = std::sqrt(std::max(std::floor((u * u + v * v) * 100), 0.5) / 100);
        const double t = std::round((percent < 0 ? std::sin(r * kQuarter) : std::asin(r) / kQuarter) / r * 1e4) / 1e4;
        // Both coordinates follow the same formula but group its terms differently, and so round
        // differently.
        return Spot{((t - 1) * u * k + u) * rx + cx, t * (ry * v * k) + ry * v * (1 - k) + cy};
      };
      s.expect(mapObject(s.source.type, percent, IMG_MAP_SPHERE, 9, cx, cy), [&](int x, int y) {
        const Spot at = from(x, y).value_or(Spot{1.0 * x, 1.0 * y});
        int column = std::floor(at.x), row = std::floor(at.y), fraction = 0;
        if (!s.keepInRegion(column, row, fraction, fraction)) return Pixel{s.fill, 0};
        return Pixel{s.source.pixel(column, row), s.alpha.at(column, row)};
      });
      s.expect(mapObject(s.source.type, percent, IMG_MAP_SPHERE, 0, cx, cy), [&](int x, int y) {
        const auto a = from(x - 0.5, y - 0.5), b = from(x - 0.5, y + 0.5);
        const auto c = from(x + 0.5, y + 0.5), d = from(x + 0.5, y - 0.5);
        const Spot own{1.0 * x, 1.0 * y};
        // Where a corner has no position, four equal corners make an area of no size at the pixel
        // itself.
        return a && b && c && d ? s.byArea({*a, *b, *c, *d}) : s.byArea({own, own, own, own});
      });
    }
  }
}

Pixel onCylinder(const Setting& s, bool rows, int percent, int quality, int x, int y) {
  const tagRECT& frame = s.hasAlpha ? s.region : s.bounds;
  // At least 1, because a picture one pixel wide or high would otherwise lead to a division by
  // zero.
  const int half = std::max((rows ? frame.height() : frame.width()) / 2, 1);
  const int centre = (rows ? frame.bottom : frame.left) + half;
  const auto height = [&](int third) { return ((rows ? y : x) - centre + third / 3.0) / half; };
  const auto offset = [&](double t) { return ((std::sin(t * kQuarter) - t) * (-percent / 100.0) + t) * half; };
  // Lab and paletted pictures get the nearest line whatever quality is asked for. It is clamped to
  // the region, so this path never yields the fill.
  if (quality == IMG_CYLINDER_NEAREST || s.source.type == R_IMG_LAB || s.source.type == R_IMG_PALETTED) {
    const int line = centre + std::floor(offset(height(0)) + 0.5);
    rows ? y = std::clamp(line, s.region.bottom, s.region.top) : x = std::clamp(line, s.region.left, s.region.right);
    return {s.source.pixel(x, y), s.alpha.at(x, y)};
  }

  Pixel sum{Samples(s.source.planes)};
  int taps = 0, colors = 0;
  // Without alpha, the edge policy sees the first pixel of the line in its tile.
  const int along = rows ? x : y, past = s.hasAlpha ? 0 : along % RIP_TILE_SIDE;
  // The best quality averages three taps, a third of a line apart; those past the end of the curve
  // are left out and not counted.
  for (int third = 0; third < (quality == IMG_CYLINDER_BILINEAR ? 1 : 3); ++third) {
    if (third > 0 && height(third) > 1) continue;
    const double q = offset(height(third)) + centre;
    const int line = std::floor(q), fraction = std::min<int>((q - line) * 64, 61);
    int u = rows ? along - past : line, v = rows ? line : along - past;
    int right = rows ? 0 : fraction, up = rows ? fraction : 0;
    ++taps;
    // Without alpha, a first tap outside the region settles the pixel as fill. Other taps outside
    // add nothing, but they remain in `taps` and so lower the alpha.
    if (!s.keepInRegion(u, v, right, up)) {
      if (!s.hasAlpha && third == 0) return {s.fill};
      continue;
    }
    (rows ? u : v) += past;
    const Pixel sample = s.hasAlpha ? s.blendWithAlpha(u, v, right, up, s.region) : Pixel{s.blend(u, v, right, up), 1};
    if (quality == IMG_CYLINDER_BILINEAR) return sample;
    sum.alpha += sample.alpha;
    colors += sample.alpha > 0;
    for (int i = 0; sample.alpha > 0 && i < s.source.planes; ++i) sum.color[i] += sample.color[i];
  }
  // Colour and alpha have different divisors. Taps with alphas 0, 90 and 90 give an alpha of 180 /
  // 3 = 60, but a colour averaged over the two visible taps.
  for (int& sample : sum.color) sample /= std::max(colors, 1);
  // If no tap was visible, the destination's own colour stays.
  return {colors ? sum.color : s.before.pixel(x, y), sum.alpha / taps};
}

TEST(Cylinders, MoveRowsOrColumnsInEachQuality) {
  std::vector<Setting> all = settings();
  all.emplace_back(R_IMG_GRAY, false, 1, 1);
  // These lines start at the region's edge, and so run out of the image.
  Setting& shifted = all.emplace_back(R_IMG_RGB, false, 40, 30);
  shifted.bounds = shifted.region = {5, 29, 39, 4};
  for (const Setting& s : all) {
    for (const int mode : {IMG_MAP_ROWS, IMG_MAP_COLUMNS}) {
      for (const auto& choice : {std::pair{0, -80}, {1, 55}, {2, -100}}) {
        const int quality = choice.first, percent = choice.second;
        SCOPED_TRACE(testing::Message() << "mode " << mode << ", quality " << quality);
        s.expect(mapObject(s.source.type, percent, mode, quality),
                 [&](int x, int y) { return onCylinder(s, mode == IMG_MAP_ROWS, percent, quality, x, y); });
      }
    }
  }
}

// The caller chooses the code for each mode. Here 7 stands for two of them and 9 for the third; 8
// matches none, and no effect is made.
TEST(MapObject, TakesTheHostsOwnCodes) {
  const auto prepare = [](int mode) { return Effect(IMGMapObjectPrep(R_IMG_RGB, 50, 0, 0, mode, 7, 7, 9, 0, 0)); };
  EXPECT_EQ(prepare(7)->kind, 29u);
  EXPECT_EQ(prepare(9)->kind, 90u);
  EXPECT_FALSE(prepare(8));
}

// Source and destination are the same image, so the final comparison shows that a refused run has
// written nothing.
TEST(Distortions, RefuseWhatTheyCannotDo) {
  const Picture picture = noise(R_IMG_LAB, 20, 20);
  const ImageHandle image = imageOf(picture);
  const auto resultOf = [&](IMGMAPPARAMS* effect) { return runEffect(effect, image.get(), image.get()); };
  EXPECT_EQ(resultOf(IMGZigzagPrep(R_IMG_LAB, 3, 30, 5, 3, 0, 0, 1)), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(resultOf(IMGZigzagPrep(R_IMG_LAB, 3, 30, 5, 1, INT_MIN, INT_MAX, 1)), IMG_ERR_MEMORY);
  EXPECT_EQ(resultOf(mapObject(R_IMG_LAB, 50, IMG_MAP_ROWS, 3)), IMG_ERR_UNSUPPORTED);
  EXPECT_TRUE(samePixels(pictureOf(image.get()), picture));
}

// Each effect runs in place on an opaque picture of one value, so wherever its positions land the
// average must be that value again, with full alpha.
TEST(AreaSampling, KeepsAFlatOpaquePictureSoWhateverTheParameters) {
  constexpr unsigned kType = R_IMG_GRAY;
  for (const auto& [width, height] : {std::pair{37, 29}, {9, 1}}) {
    const Picture picture = flat(kType, width, height, {200}), opaque = flat(R_IMG_MASK, width, height, {255});
    for (IMGMAPPARAMS* effect :
         {IMGSwirlPrep(kType, INT_MIN, kMiddle, 0, 0), IMGSwirlPrep(kType, 90, INT_MAX, INT_MIN, 0),
          IMGRipplePrep(kType, 1, 1, 0, INT_MAX, INT_MAX, 50, 0), IMGZigzagPrep(kType, 4, 40, 0, 0, kMiddle, 0, 0),
          IMGZigzagPrep(kType, INT_MIN, INT_MAX, 0, 1, kMiddle, 0, 0),
          mapObject(kType, -100, IMG_MAP_SPHERE, 0, 9, 9)}) {
      const ImageHandle image = imageOf(picture, opaque);
      ASSERT_EQ(runEffect(effect, image.get(), image.get()), IMG_OK);
      EXPECT_TRUE(samePixels(pictureOf(image.get()), picture));
      EXPECT_TRUE(samePixels(alphaOf(image.get()), opaque));
    }
    // These positions are infinite, or no numbers.
    EXPECT_TRUE(samePixels(applied(IMGZigzagPrep(kType, 3, INT_MAX, INT_MIN, 2, 900, 3, 0), picture), picture));
  }
}

// The width of 70000 is more than 16 bits can count, so a coordinate cut to 16 bits would read
// from the wrong end of the noise.
TEST(AreaSampling, ReachesBeyondSixteenBitsOfCoordinate) {
  Setting s(R_IMG_GRAY, false, 70000, 2);
  // A ripple without amplitude leaves the corners where they are.
  s.expect(IMGRipplePrep(R_IMG_GRAY, 0, 0, 10, 0, 0, 0, IMG_SAMPLE_BY_AREA), [&](double x, double y) {
    return s.byArea({{{x, y}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}}});
  });
}

}  // namespace
}  // namespace test
