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

// A row's running sums are kept for every 16th column from the left bound, so where the bounds' width is a multiple of
// 16 the last of them ends on the right bound itself; past it, the edge pixel stands for the rest of the run.
TEST(AreaSampling, SumsRowsUpToAndPastTheRightBound) {
  // The narrowed bounds of the last are 256 wide, from column 7.
  for (const Setting& s : {Setting(R_IMG_RGB, false, 256, 40), Setting(R_IMG_RGB, true, 512, 40),
                           Setting(R_IMG_GRAY, true, 303, 40).narrowed()}) {
    const ImageHandle image = s.sourceImage();
    EFFECT_DATA run = wholeRun(image.get(), image.get());
    run.srcBounds = s.bounds;
    zeb::PIXELCURSOR cursor(run);
    const double right = s.bounds.right + 1;
    for (const double left : {0.3, 5.7, 17.2, 100.4}) {
      for (const double beyond : {-0.6, 0.5, 3.2, 40.1, right + 0.7}) {
        const std::array<Spot, 4> corners{
            {{left, 3.31}, {left + 0.7, 15.6}, {right + beyond + 0.4, 16.1}, {right + beyond - 0.3, 3.9}}};
        SCOPED_TRACE(testing::Message() << "bounds " << s.bounds.left << ".." << s.bounds.right << ", from " << left
                                        << " to " << beyond << " past them");
        zeb::Quad quad;
        std::ranges::transform(corners, quad.begin(), [](Spot c) { return zeb::Point{c.x, c.y}; });
        Samples color(s.source.planes);
        std::vector<uint8_t> bytes(color.size());
        uint8_t alpha = 0;
        zeb::sampleArea(cursor, quad, bytes.data(), s.hasAlpha ? &alpha : nullptr);
        std::ranges::copy(bytes, color.begin());
        const Pixel expected = s.byArea(corners);
        EXPECT_EQ(color, expected.color);
        if (s.hasAlpha) {
          EXPECT_EQ(alpha, expected.alpha);
        }
      }
    }
  }
}

// A triangle whose doubled area, in the sampler's fixed point, lies just above a whole number of square pixels is
// taken for a tiny one and given its corners' pixels alone, which any flat picture would pass.
bool isSummedInFull(Spot a, Spot b, Spot c) {
  const auto fixed = [](double coordinate) { return static_cast<int64_t>(coordinate * 65536); };
  const int64_t doubled =
      (fixed(c.x) - fixed(a.x)) * (fixed(b.y) - fixed(a.y)) - (fixed(b.x) - fixed(a.x)) * (fixed(c.y) - fixed(a.y));
  return static_cast<uint32_t>(doubled) >= uint32_t{1} << 18;
}

// Over a million pixels of 255 weigh more than 2^32 times 2^32, and a strip's row reaches farther than its image.
TEST(AreaSampling, SumsFlatPicturesPastTwoToThe32) {
  struct Case {
    int width, height;
    std::array<Spot, 4> corners;
  };
  const Samples pixel{200, 1, 255};
  CLR_COLORSPEC color;
  CLR_COLORSPEC::MakeRGB(color, pixel[2], pixel[1], pixel[0]);
  for (const Case& c : {Case{1000, 1000, {{{20.3, 10.7}, {5.1, 980.6}, {990.2, 995.9}, {970.6, 3.3}}}},
                        Case{1200, 900, {{{3.7, 880.2}, {1190.4, 896.1}, {1180.9, 2.6}, {10.2, 15.3}}}},
                        Case{5'000'000, 1, {{{0.3, 0.2}, {0.6, 40.1}, {2e7 + 0.4, 40.3}, {2e7 + 0.1, 0.6}}}}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const auto [a, b, d, e] = c.corners;
    ASSERT_TRUE(isSummedInFull(a, b, d) && isSummedInFull(a, d, e));
    const ImageHandle image(RIPCreateImageEx2(R_IMG_RGB, c.width, c.height, 0, 0, RIP_TILED, &color, nullptr, nullptr));
    ASSERT_TRUE(image);
    zeb::PIXELCURSOR cursor(wholeRun(image.get(), image.get()));
    zeb::Quad quad;
    std::ranges::transform(c.corners, quad.begin(), [](Spot corner) { return zeb::Point{corner.x, corner.y}; });
    std::array<uint8_t, 3> sampled;
    zeb::sampleArea(cursor, quad, sampled.data(), nullptr);
    EXPECT_EQ(Samples(sampled.begin(), sampled.end()), pixel);
  }
}

}  // namespace
}  // namespace test
