// What a footprint costs the area sampler, counted in the pixels that it reads one by one.

#include <cmath>

#include "distort/area_sampler.h"
#include "tests/distort/model.h"

namespace test {
namespace {

struct Footprint {
  const char* name;
  std::array<Spot, 4> corners;
};

// Corners on whole numbers would make the triangles look tiny, since their doubled area wraps at one square pixel.
//
// Whole pixels are summed by the row, so a footprint costs its outline: the pixels that its edges cut, and a few at
// the ends of each row. Its area does not count.
double outlineOf(const std::array<Spot, 4>& corners) {
  double length = 0, low = corners[0].y, high = corners[0].y;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Spot a = corners[i], b = corners[(i + 1) % corners.size()];
    length += std::abs(b.x - a.x) + std::abs(b.y - a.y);
    low = std::min(low, a.y), high = std::max(high, a.y);
  }
  constexpr int kReadAtRowEnds = 70;
  return 2 * length + kReadAtRowEnds * (high - low + 1);
}

TEST(AreaSampling, CostsAFootprintsOutlineAndNotItsArea) {
  const Setting s(R_IMG_RGB, true, 700, 500);
  const ImageHandle image = s.sourceImage();
  const EFFECT_DATA run = wholeRun(image.get(), image.get());
  zeb::PIXELCURSOR cursor(run);
  for (const Footprint& f : {
           Footprint{"a turned square over most of the picture",
                     {{{50.3, 20.6}, {0.2, 1200.1}, {900.7, 1600.4}, {1300.1, 400.8}}}},
           Footprint{"far beyond the top and the right",
                     {{{200.6, 400.3}, {250.2, 1400.7}, {2100.9, 1500.1}, {2000.4, 450.6}}}},
           Footprint{"a sliver", {{{10.3, 100.2}, {10.1, 100.9}, {690.9, 131.4}, {690.7, 130.9}}}},
           Footprint{"a pixel", {{{20.5, 30.5}, {20.5, 31.5}, {21.5, 31.5}, {21.5, 30.5}}}},
       }) {
    SCOPED_TRACE(f.name);
    zeb::Quad quad;
    std::ranges::transform(f.corners, quad.begin(), [](Spot c) { return zeb::Point{c.x, c.y}; });
    std::array<uint8_t, 3> color;
    uint8_t alpha;
    const uint64_t before = cursor.visits;
    zeb::sampleArea(cursor, quad, color.data(), &alpha);

    EXPECT_LE(double(cursor.visits - before), outlineOf(f.corners));
    const Pixel expected = s.byArea(f.corners);
    EXPECT_EQ(Samples(color.begin(), color.end()), expected.color);
    EXPECT_EQ(alpha, expected.alpha);
  }
}

// A turn of a long strip draws each pixel out along the strip, and off its side.
TEST(AreaSampling, CostsTheOutlineOnStrips) {
  struct Case {
    int width, height;
    std::array<Spot, 4> corners;
  };
  for (const Case& c : {Case{70000, 3, {{{100.3, 0.2}, {17600.6, 2.7}, {17601.4, 2.9}, {101.1, 0.6}}}},
                        Case{3, 70000, {{{0.3, 100.2}, {9.6, 17600.6}, {9.9, 17601.4}, {0.7, 101.1}}}}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const Setting s(R_IMG_GRAY, false, c.width, c.height);
    const ImageHandle image = s.sourceImage();
    zeb::PIXELCURSOR cursor(wholeRun(image.get(), image.get()));
    zeb::Quad quad;
    std::ranges::transform(c.corners, quad.begin(), [](Spot corner) { return zeb::Point{corner.x, corner.y}; });
    uint8_t gray;
    zeb::sampleArea(cursor, quad, &gray, nullptr);
    EXPECT_LE(double(cursor.visits), outlineOf(c.corners));
    EXPECT_EQ(gray, s.byArea(c.corners).color[0]);
  }
}

TEST(AreaSampling, SumsExactlyHoweverLargeTheFootprint) {
  const Picture picture = flat(R_IMG_RGB, 700, 500, {200, 1, 255});
  const ImageHandle image = imageOf(picture);
  zeb::PIXELCURSOR cursor(wholeRun(image.get(), image.get()));
  std::array<uint8_t, 3> color;
  // Cut down to a few times the picture's size, this still holds more than 2^24 pixels.
  zeb::sampleArea(cursor, {{{0.3, 0.2}, {0.1, 1e7}, {1e7, 1e7 + 0.6}, {1e7 + 0.5, 0.4}}}, color.data(), nullptr);
  EXPECT_EQ(Samples(color.begin(), color.end()), picture.pixel(0, 0));
}

}  // namespace
}  // namespace test
