/*
 * Checks the pixelate effect in its square, rectangular and circular modes against slow
 * arithmetic. A Pixelated run holds source and destination images together with the expected
 * result, which starts as a copy of the destination and is then edited pixel by pixel.
 * expectGridCell fills in the expectation for one rectangular cell and SlowRings for one row of
 * circular cells; after that, check runs the effect and compares. Any pixel that no helper touches
 * is therefore expected to keep the destination's value.
 */
#include <climits>
#include <cmath>
#include <numbers>

#include "tests/support/picture.h"

namespace test {
namespace {

struct Layer {
  Picture pixels;
  Picture alpha;  // May be empty.
};

// Clear patches that hold whole cells, opaque ones, and noise.
Picture patchyAlpha(const Picture& model) {
  const Picture grain = noise(R_IMG_MASK, model.width, model.height, 5);
  return computedLike(grain, [&](int x, int y, int) {
    // Grain up to 127 gives an alpha of 0 and 200 gives 145, so noisy cells mix clear and partly
    // visible pixels.
    return Samples{0, 255, std::max(0, 2 * grain.at(x, y) - 255)}[(x / 31 + y / 23) % 3];
  });
}

ImageHandle imageOf(const Layer& layer) {
  return layer.alpha.width ? test::imageOf(layer.pixels, layer.alpha) : test::imageOf(layer.pixels);
}

// A run by number, to be held against slow arithmetic. The destination starts out unlike the source.
class Pixelated {
 public:
  Pixelated(unsigned type, bool withAlpha, const PixelateParams& params, const tagRECT& area)
      : p(params), bounds(area), source{noise(type, 290, 70)}, expected{noise(type, 290, 70, 2)} {
    if (withAlpha) {
      source.alpha = patchyAlpha(source.pixels);
      expected.alpha = noise(R_IMG_MASK, 290, 70, 3);
    }
    from_ = imageOf(source);
    // The destination image is made here, before any expectation is written, so later edits of
    // expected do not reach it.
    to_ = imageOf(expected);
  }

  Samples colorAt(int x, int y) const {
    if (source.pixels.type != R_IMG_PALETTED) return source.pixels.pixel(x, y);
    const uint8_t* entry = RIPGetPalette(from_.get())->entries + 3 * source.pixels.at(x, y);
    return {entry, entry + 3};
  }

  int alphaAt(int x, int y) const { return source.alpha.width ? source.alpha.at(x, y) : 255; }

  // A paletted picture can only show the entry nearest to the calculated colour. The samples are
  // passed in the reverse of the order in which colorAt reads them from an entry.
  void expectColor(int x, int y, Samples color) {
    if (source.pixels.type == R_IMG_PALETTED) {
      color = {RIPGetNearestPalIndex(RIPGetPalette(from_.get()), color[2], color[1], color[0])};
    }
    std::ranges::copy(color, &expected.pixels.at(x, y));
  }

  void expectAlpha(int x, int y, int alpha) {
    if (expected.alpha.width) expected.alpha.at(x, y) = alpha;
  }

  void check() {
    ASSERT_TRUE(
        IMGDoEffect(IMG_EFFECT_PIXELATE, &p, from_.get(), &bounds, &bounds, to_.get(), &bounds, nullptr, nullptr, {}));
    EXPECT_TRUE(samePixels(pictureOf(to_.get()), expected.pixels));
    EXPECT_TRUE(samePixels(alphaOf(to_.get()), expected.alpha));
  }

  PixelateParams p;
  const tagRECT bounds;
  Layer source, expected;

 private:
  ImageHandle from_, to_;
};

// The weight runs from 0 to 256, and the result is cut, not rounded: 100 to 200 at 64 gives 32000
// / 256 = 125. Nested mixes cut at each level, so they must not be merged into one.
int mix(int from, int to, int weight) { return (from * (256 - weight) + to * weight) / 256; }

template <class Check>
void forEachSetting(const std::vector<PixelateParams>& settings, Check&& check) {
  for (const PixelateParams& params : settings) {
    for (const unsigned type : {R_IMG_GRAY, R_IMG_RGB, R_IMG_CMYK, R_IMG_PALETTED}) {
      for (const bool withAlpha : {false, true}) {
        SCOPED_TRACE(testing::Message() << "case " << &params - settings.data() << ", type " << type << ", alpha "
                                        << withAlpha);
        Pixelated run(type, withAlpha, params, {3, 66, 283, 2});
        check(run);
        run.check();
      }
    }
  }
}

// The colour is the plain average of the pixels that are not wholly clear, whereas alpha is
// averaged over the cell's whole area. The cell must already be cut to the bounds.
void expectGridCell(Pixelated& run, const tagRECT& cell) {
  const auto forEachPixel = [&](auto&& work) {
    for (int y = cell.bottom; y <= cell.top; ++y) {
      for (int x = cell.left; x <= cell.right; ++x) work(x, y, run.colorAt(x, y), run.alphaAt(x, y));
    }
  };
  Samples sums(4);
  int visible = 0, alphaSum = 0;
  forEachPixel([&](int, int, const Samples& color, int alpha) {
    for (size_t p = 0; p < color.size() && alpha > 0; ++p) sums[p] += color[p];
    visible += alpha > 0;
    alphaSum += alpha;
  });
  // Opacity 35 gives a weight of 89, and an opacity of 0 acts as 1 and gives 2.
  const int weight = std::clamp(run.p.opacity, 1, 100) * 256 / 100;
  forEachPixel([&](int x, int y, Samples color, int alpha) {
    run.expectAlpha(x, y, mix(alpha, alphaSum / (cell.width() * cell.height()), weight));
    // A wholly clear cell has no colour to spread, so its pixels keep the destination's colour;
    // alpha was set before.
    if (visible == 0) return;
    for (size_t p = 0; p < color.size(); ++p) {
      const int average = sums[p] / visible;
      // The average first shows through the pixel's own transparency, then opacity pulls the
      // result further. With alpha 51, colour 100 and average 200 the first step gives 45900 / 255
      // = 180.
      color[p] = mix((alpha * color[p] + (255 - alpha) * average) / 255, average, weight);
    }
    run.expectColor(x, y, color);
  });
}

TEST(Pixelate, AveragesTheCellsOfAGridThatStartsAtTheBounds) {
  const std::vector<PixelateParams> settings{{},
                                             {IMG_PIXELATE_SQUARE, 7, 99, 35},
                                             {IMG_PIXELATE_SQUARE, 5000, 1, 999},
                                             {IMG_PIXELATE_RECTANGULAR, 13, -2, 80},
                                             {IMG_PIXELATE_RECTANGULAR, 0, 30, 0}};
  forEachSetting(settings, [](Pixelated& run) {
    const int width = std::max(run.p.width, 1);
    const int height = run.p.mode == IMG_PIXELATE_SQUARE ? width : std::max(run.p.height, 1);
    // Cells are counted from the left and bottom of the bounds; those at the far sides are cut,
    // and only the part inside is averaged. Sizes below 1 act as 1.
    for (int y = run.bounds.bottom; y <= run.bounds.top; y += height) {
      for (int x = run.bounds.left; x <= run.bounds.right; x += width) {
        expectGridCell(run, RIPIntersectRRect(tagRECT::at(x, y, width, height), run.bounds));
      }
    }
  });
}

// Circular cells a pixel at a time, with every angle and crossing worked out afresh.
class SlowRings {
 public:
  explicit SlowRings(Pixelated& run) : run_(run), ring_(std::min(run.p.height, run.bounds.height())) {
    const int degrees = std::clamp(static_cast<int>(run.p.width / 1.25), 1, run.bounds.width());
    // A half turn holds a whole number of sectors less 0.01. A width of 200 means 160 degrees, so
    // 1.625 is cut to 1 and the step is pi / 0.99, slightly more than a half turn.
    step_ = std::numbers::pi / (std::trunc(std::numbers::pi / (degrees * 0.017453292519943295) + 0.5) - 0.01);
  }

  void expectRow(int y) {
    const double dy = 1.0 * y - run_.p.centreY;
    Cell cell{};
    Exit end{};
    double clearUntil = 0;
    bool startsRun = true, looksUp = false;
    for (int x = run_.bounds.left; x <= run_.bounds.right; ++x) {
      const double dx = 1.0 * x - run_.p.centreX;
      const Cell right = cellAt(dx + 1, dy), above = cellAt(dx, dy + 1);
      // The cell and its exit are carried along the row and worked out again only after a crossing
      // or at a tile's left border. exitOf depends on the place it starts from, so asking it at
      // other pixels could change the expected result.
      if (startsRun || x % RIP_TILE_SIDE == 0) {
        cell = cellAt(dx, dy);
        end = exitOf(cell, dx, dy, true);
        looksUp = true;
      }
      int scale = 256;
      if (std::exchange(looksUp, false)) {
        const Exit up = exitOf(above, dx, dy + 1, true);
        const bool same = above.radius == cell.radius && above.start == cell.start;
        // While the cell above is the pixel's own, no upper boundary needs looking for until that
        // cell ends in the row above.
        clearUntil = same ? up.pixel : dx;
        if (!same && up.pixel == dx) scale = static_cast<int>(256 * (up.exact - up.pixel));
      }
      startsRun = dx >= end.pixel;
      // An exit at 7.25 leaves 192 / 256 of pixel 7 to the right neighbour. When the boundary is a
      // whole number and the pixel before it was chosen, that pixel goes over entirely.
      const int toRight = !startsRun ? 0 : end.pixel == end.exact - 1 ? 256 : beyond(end);
      int toAbove = 0;
      if (dx >= clearUntil || toRight > 0) {
        Exit top = exitOf(cell, dy, dx, false);
        // If the cell's own upper boundary misses this pixel, the right neighbour's may still
        // cross it, but then only within the share that belongs to that neighbour.
        if (top.pixel != dy && toRight > 0) {
          top = exitOf(right, dy, dx + 1, false);
          scale = toRight;
        }
        looksUp = top.pixel != dy;
        toAbove = looksUp ? 0 : beyond(top) * scale / 256;
      }
      expectPixel(x, y, paintOf(cell), paintOf(right), toRight, paintOf(above), toAbove);
    }
  }

 private:
  // radius is the inner edge of the ring and start the ray where the sector begins; angle is the
  // pixel's own and tells whether it lies exactly on that ray.
  struct Cell {
    double radius, start, angle;
  };
  // exact is where the boundary is crossed, and pixel is the pixel in which that happens.
  struct Exit {
    double exact, pixel;
  };
  struct Paint {
    Samples color = Samples(4);
    int alpha = 0;
  };

  static int beyond(const Exit& exit) { return static_cast<int>(256 * (1 - (exit.exact - exit.pixel))); }

  Cell cellAt(double dx, double dy) const {
    const double angle = std::atan2(dy, dx);
    return {std::trunc(std::sqrt(dx * dx + dy * dy) / ring_) * ring_, std::floor(angle / step_) * step_, angle};
  }

  Exit exitOf(const Cell& cell, double along, double across, bool isRow) const {
    // A line approaching the centre leaves through the inner circle, unless it passes too far out
    // to meet it. From (-20, 15) in the ring from 20 to 30 the exit is -sqrt(400 - 225), about
    // -13.23, in pixel -14.
    double radius = along > 0 || cell.radius == 0 ? cell.radius + ring_ : cell.radius;
    if (radius * radius <= across * across) radius = cell.radius + ring_;
    const double root = std::sqrt(radius * radius - across * across);
    const double exact = along < 0 && -root >= along ? -root : root;
    const Exit ring{exact, exact == std::floor(exact) && across > 0 ? exact - 1 : std::floor(exact)};

    const bool isOnRay = cell.angle == cell.start;
    // Moving right above the centre lowers the angle and so meets the starting ray; below the
    // centre it raises the angle and meets the next one. Moving up, it is the other way round.
    const double ray = isOnRay || (across > 0) == isRow ? cell.start : cell.start + step_;
    if (cell.radius == 0 || ray == 0 || (across == 0 && !isOnRay)) return ring;
    const double onRay = isRow ? across / std::tan(ray) : across * std::tan(ray);
    // The ray counts only if it is crossed ahead of the starting place and no later than the
    // circle.
    return std::floor(onRay) < along || std::floor(onRay) > ring.pixel ? ring : Exit{onRay, std::floor(onRay)};
  }

  Paint paintOf(const Cell& cell) const {
    Paint paint;
    const tagRECT& b = run_.bounds;
    // Three points at the quarters of the sector and the ring stand for the cell. ring_ / 4 is an
    // integer division, so a ring of 30 advances by 7. Points outside the bounds are moved to
    // their edge.
    for (int i = 1; i <= 3; ++i) {
      const double angle = i * (step_ * 0.25) + (cell.radius == 0 ? 0 : cell.start);
      const double distance = i * (ring_ / 4) + cell.radius;
      const int x = std::clamp(static_cast<int>(std::cos(angle) * distance) + run_.p.centreX, b.left, b.right);
      const int y = std::clamp(static_cast<int>(std::sin(angle) * distance) + run_.p.centreY, b.bottom, b.top);
      for (int p = 0; const int sample : run_.colorAt(x, y)) paint.color[p++] += sample * run_.alphaAt(x, y);
      paint.alpha += run_.alphaAt(x, y);
    }
    // The sums are weighted by alpha, hence the division by its total. The lower limit of 1 covers
    // three clear points, which give a colour of 0.
    for (int& sample : paint.color) sample /= std::max(paint.alpha, 1);
    paint.alpha /= 3;
    return paint;
  }

  void expectPixel(int x, int y, const Paint& own, const Paint& right, int toRight, const Paint& above, int toAbove) {
    const int opacity = run_.p.opacity * 256 / 100, alpha = run_.alphaAt(x, y);
    const int mixedAlpha = mix(mix(own.alpha, right.alpha, toRight), above.alpha, toAbove);
    run_.expectAlpha(x, y, mix(alpha, mixedAlpha, opacity));

    int weight = 256;
    // Inside a cell at full opacity the paint replaces the colour, even a clear paint with its 0.
    // Elsewhere a mixed alpha of 0 leaves the pixel's colour alone. At opacity 60, an opaque pixel
    // gets the weight 256 - 103 = 153 and a clear one 256.
    if (opacity < 256 || toRight > 0 || toAbove > 0) {
      const bool showsRight = toRight > 0 && right.alpha > 0, showsAbove = toAbove > 0 && above.alpha > 0;
      weight = mixedAlpha == 0 ? 0 : 256 - alpha * (256 - opacity) / 255;
      // Clear cells lend no colour: a clear neighbour is left out, and a clear own cell gives way
      // to a visible neighbour completely.
      toRight = !showsRight ? 0 : own.alpha == 0 ? 256 : toRight;
      toAbove = !showsAbove ? 0 : own.alpha == 0 && !showsRight ? 256 : toAbove;
    }
    Samples color = run_.colorAt(x, y);
    for (size_t p = 0; p < color.size(); ++p) {
      color[p] = mix(color[p], mix(mix(own.color[p], right.color[p], toRight), above.color[p], toAbove), weight);
    }
    run_.expectColor(x, y, color);
  }

  Pixelated& run_;
  int ring_;
  double step_;
};

TEST(Pixelate, MixesCircularCellsWhereTheirBoundariesCrossAPixel) {
  // The last centre is so far away that squared distances pass 32 bits.
  const std::vector<PixelateParams> settings{{IMG_PIXELATE_CIRCULAR, 10, 10, 100, 120, 30},
                                             {IMG_PIXELATE_CIRCULAR, 30, 5, 60, 250, 40},
                                             {IMG_PIXELATE_CIRCULAR, 1, 1, 100, 40, 20},
                                             {IMG_PIXELATE_CIRCULAR, 200, 1000, 50, -15, 90},
                                             {IMG_PIXELATE_CIRCULAR, 1, 9, 100, 70000, -30}};
  forEachSetting(settings, [](Pixelated& run) {
    SlowRings rings(run);
    for (int y = run.bounds.bottom; y <= run.bounds.top; ++y) rings.expectRow(y);
  });
}

TEST(Pixelate, GivesEachRingOneColourWhenASectorIsWiderThanAFullTurn) {
  const Picture in = noise(R_IMG_GRAY, 400, 120);
  const Picture out = applied(IMGPixelatePrep(in.type, IMG_PIXELATE_CIRCULAR, 500, 20, 100, 200, 60, nullptr), in);
  EXPECT_TRUE(samePixels(out, computedLike(in, [&](int x, int y, int) {
                           const double distance = std::hypot(x - 200, y - 60);
                           const bool isInSecondRing = distance > 22 && distance < 38;
                           // The step is pi / -0.01 here, so a quarter of it is an odd multiple of
                           // a half turn and the three points alternate sides: 25 to the left, 30
                           // to the right and 35 to the left of the centre. Only distances well
                           // inside the ring from 20 to 40 are checked, away from mixed
                           // boundaries.
                           return isInSecondRing ? (in.at(175, 60) + in.at(230, 60) + in.at(165, 60)) / 3
                                                 : out.at(x, y);
                         })));
}

TEST(Pixelate, KeepsAFlatPictureFlatAroundTheRemotestCentres) {
  const Picture in = flat(R_IMG_GRAY, 40, 30, {90});
  // The distance from INT_MIN to a pixel of this picture does not fit an int. A flat picture stays
  // the same wherever the cells lie, so a deviation points to the arithmetic.
  for (const auto& [x, y] : {std::pair{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {7, INT_MAX}}) {
    EXPECT_TRUE(samePixels(applied(IMGPixelatePrep(in.type, IMG_PIXELATE_CIRCULAR, 1, 1, 100, x, y, nullptr), in), in));
  }
}

TEST(Pixelate, RefusesAnUnknownModeAndAMissingPalette) {
  const CpuCount cpus(2);
  const Picture in = noise(R_IMG_PALETTED, 300, 5);
  const ImageHandle image = test::imageOf(in);
  __RPALETTE* palette = RIPGetPalette(image.get());
  // The first two cases have a palette but no valid mode, the last two a valid mode but no
  // palette. Source and destination are one image, which must come out unchanged.
  const std::pair<int, __RPALETTE*> cases[] = {
      {3, palette}, {-1, palette}, {IMG_PIXELATE_SQUARE, nullptr}, {IMG_PIXELATE_CIRCULAR, nullptr}};
  for (const auto& [mode, colors] : cases) {
    EXPECT_EQ(runEffect(IMGPixelatePrep(in.type, mode, 9, 9, 100, 0, 0, colors), image.get(), image.get()),
              IMG_ERR_UNSUPPORTED);
    EXPECT_TRUE(samePixels(pictureOf(image.get()), in));
  }
}

}  // namespace
}  // namespace test
