// Swirl maps a row with rough sines, and maps again with the exact ones each pixel whose source lies so near the
// border of a 64th that their error could have put it on the wrong side.

#include "distort/swirl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace test {
namespace {

using zeb::ExactTrig;
using zeb::Point;
using zeb::Swirl;

constexpr size_t kRow = RIP_TILE_SIDE;

Swirl swirlOf(Point centre, Point halfAxes, double degrees) {
  return Swirl{{}, zeb::Ellipse(centre, halfAxes), -degrees * std::numbers::pi / 180};
}

std::array<Point, kRow> rowFrom(int x, int y) {
  std::array<Point, kRow> pixels;
  for (size_t i = 0; i < kRow; ++i) pixels[i] = zeb::pointAt(x + static_cast<int>(i), y);
  return pixels;
}

// Swirls as large as an image may be, about its middle and elsewhere, turned a little and many times.
TEST(SwirlSources, QuickOnesLieWithinTheClearanceOfTheExactOnes) {
  struct Shape {
    Point centre, halfAxes;
  };
  constexpr double kHuge = 1 << 23;
  const Shape shapes[] = {{{7999.5, 5999.5}, {7999.5, 5999.5}},
                          {{0, 12000}, {7999.5, 5999.5}},
                          {{300.5, 90}, {150, 4000}},
                          {{kHuge, kHuge - 0.5}, {kHuge, kHuge - 0.5}}};
  constexpr int kRows = 48, kRowsAcross = 12;
  double worst = 0;
  for (const Shape& shape : shapes) {
    for (const double degrees : {1.0, -45.0, 720.0, 3959.0}) {
      SCOPED_TRACE(testing::Message() << "centre " << shape.centre.x << ", " << shape.centre.y << ", " << degrees
                                      << " degrees");
      const Swirl swirl = swirlOf(shape.centre, shape.halfAxes, degrees);
      const Point safe = swirl.safeClearance();
      const Point low = shape.centre - shape.halfAxes, size = shape.halfAxes * 2;
      int outsideTheRun = 0;
      for (int row = 0; row < kRows; ++row) {
        for (int across = 0; across < kRowsAcross; ++across) {
          const auto at = [](double from, double span, int part, int parts) {
            return static_cast<int>(std::floor(from + span * (part + 0.5) / parts));
          };
          const auto pixels =
              rowFrom(at(low.x, size.x, across, kRowsAcross) - int{kRow} / 2, at(low.y, size.y, row, kRows));
          zeb::RowOfPoints sources;
          const auto [first, end] = swirl.quickSourcesOf(pixels, sources);
          for (size_t i = 0; i < kRow; ++i) {
            // Each pixel inside the ellipse is handed to the test of doubt.
            if (i < first || i >= end) {
              outsideTheRun += swirl.ellipse.holds(pixels[i]);
              continue;
            }
            const Point exact = swirl.sourceOf(pixels[i], ExactTrig{});
            worst = std::max({worst, std::abs(sources.x[i] - exact.x) * zeb::kWholePixel / safe.x,
                              std::abs(sources.y[i] - exact.y) * zeb::kWholePixel / safe.y});
          }
        }
      }
      EXPECT_EQ(outsideTheRun, 0);
    }
  }
  EXPECT_LE(worst, 1);
}

// Where the quick sines are off, the doubt must catch it: a swirl whose quick sources lie at chosen pixels in the 64th
// below the exact one, by less than the clearance, in y alone.
struct OffSwirl : Swirl {
  std::pair<size_t, size_t> quickSourcesOf(std::span<const Point> pixels, zeb::RowOfPoints& sources) const {
    const std::pair<size_t, size_t> run = Swirl::quickSourcesOf(pixels, sources);
    for (const size_t i : chosen) {
      const double border = std::floor(sourceOf(pixels[i], ExactTrig{}).y * zeb::kWholePixel);
      sources.y[i] = (border - safeClearance().y / 2) / zeb::kWholePixel;
    }
    return run;
  }

  std::vector<size_t> chosen;
};

TEST(SwirlSources, ThatTheQuickSinesPutOffAreMappedAgain) {
  const Swirl swirl = swirlOf({300, 200}, {250, 150}, 100);
  // The first row's pixels from 51 on lie inside, which starts their run at 14, past a multiple of 8; the second's
  // run ends at 150, before the row does.
  for (const int left : {37, 400}) {
    SCOPED_TRACE(testing::Message() << "from " << left);
    std::array<Point, kRow> row;
    const auto pixels = rowFrom(left, 200);
    const auto [first, end] = swirl.ellipse.runWithin(pixels);
    ASSERT_LT(first + 4, end);
    const OffSwirl off{swirl, {first, first + 1, (first + end) / 2, end - 1}};
    zeb::Lattice lattice{zeb::pointAt(left, 200)};
    std::array<zeb::Position, kRow> positions;
    zeb::mapRow(off, lattice, row, positions.data());
    for (size_t i = 0; i < kRow; ++i) {
      const zeb::Position exact = zeb::positionOf(swirl, swirl.sourceOf(pixels[i], ExactTrig{}));
      EXPECT_TRUE(positions[i].x == exact.x && positions[i].y == exact.y) << i;
    }
  }
}

}  // namespace
}  // namespace test
