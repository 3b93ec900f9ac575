#include <bit>
#include <cmath>
#include <complex>
#include <numbers>

#include "tests/support/picture.h"

namespace test {
namespace {

using Grid = std::vector<std::vector<std::complex<double>>>;

// The plain sums of the Fourier transform along each row, written as columns; twice is the whole transform.
Grid transformedAndTurned(const Grid& in, int sign) {
  const size_t length = in[0].size();
  Grid out(length, Grid::value_type(in.size()));
  for (size_t k = 0; k < length; ++k) {
    for (size_t i = 0; i < length; ++i) {
      const auto turn = std::polar(sign > 0 ? 1.0 / length : 1.0, sign * 2 * std::numbers::pi * k * i / length);
      for (size_t row = 0; row < in.size(); ++row) out[k][row] += in[row][i] * turn;
    }
  }
  return out;
}

double meanOf(const Picture& in, int x, int y) {
  double sum = 0;
  for (const int sample : in.pixel(x, y)) sum += sample;
  return sum / in.planes;
}

Picture slowFilter(const Picture& in, double radius, double sharpness) {
  const int width = std::bit_ceil(unsigned(in.width)), height = std::bit_ceil(unsigned(in.height));
  Grid grid(height, Grid::value_type(width));
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) grid[y][x] = meanOf(in, x, y);
  }

  grid = transformedAndTurned(transformedAndTurned(grid, -1), -1);
  const int reach = std::min(in.width, in.height) / 2;
  const double spread = reach * 1.4 * (sharpness / (8 - 4 * radius) + 1 - sharpness);
  for (int v = 0; v < height; ++v) {
    for (int u = 0; u < width; ++u) {
      const double offset = std::hypot(std::min(u, width - u), std::min(v, height - v)) - radius * reach;
      grid[v][u] *= std::exp(-2 * offset * offset / (spread * spread));
    }
  }
  grid = transformedAndTurned(transformedAndTurned(grid, 1), 1);

  std::vector<double> magnitudes;
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) magnitudes.push_back(std::abs(grid[y][x]));
  }
  const auto [low, high] = std::ranges::minmax(magnitudes);
  return computedLike(in, [&, black = low, white = high](int x, int y, int plane) {
    double value = magnitudes[y * in.width + x];
    if (radius >= 0.05) value = (value - black) / (white - black) * (white - black > 1 ? 255 : (white + black) / 2);
    const int sample = in.at(x, y, plane);
    return sample == 0 ? 0 : std::min(255, static_cast<int>(sample * value / meanOf(in, x, y)));
  });
}

TEST(FftFilter, PassesARingOfFrequencies) {
  Picture photo = noise(R_IMG_RGB, 270, 21), speck = flat(R_IMG_GRAY, 32, 32, {100});
  std::fill_n(&photo.at(5, 5), 3, 0);
  speck.at(9, 20) = 102;
  struct Case {
    Picture in;
    int radius, sharpness;
  };
  const Case cases[] = {{photo, -20, -1},
                        {photo, 4, 60},
                        {photo, 5, 60},
                        {noise(R_IMG_MASK, 37, 260), 150, 999},
                        // What is left of this spans less than one level.
                        {speck, 10, 50}};
  for (const auto& [in, radius, sharpness] : cases) {
    const Picture expected = slowFilter(in, std::clamp(radius, 0, 100) / 100.0, std::clamp(sharpness, 0, 100) / 100.0);
    EXPECT_TRUE(samePixels(applied(IMGFFTPrep(in.type, radius, sharpness), in), expected, 1)) << "radius " << radius;
  }
}

TEST(FftFilter, LeavesBlackWhereThereIsNothingToStretchOrNoRing) {
  EXPECT_TRUE(samePixels(applied(IMGFFTPrep(R_IMG_GRAY, 30, 50), flat(R_IMG_GRAY, 64, 64, {100})),
                         flat(R_IMG_GRAY, 64, 64, {0})));
  EXPECT_EQ(applied(IMGFFTPrep(R_IMG_GRAY, 0, 0), row(R_IMG_GRAY, {10, 200, 30})).samples, (Samples{0, 0, 0}));
}

TEST(FftFilter, RefusesASideThatItCannotTransform) {
  for (const auto& [width, height] : {std::pair{65537, 2}, {2, 65537}}) {
    const ImageHandle source = zeb::makeImage(R_IMG_GRAY, width, height);
    const Picture before = flat(R_IMG_GRAY, width, height, {7});
    const ImageHandle destination = imageOf(before);
    EXPECT_EQ(runEffect(IMGFFTPrep(R_IMG_GRAY, 10, 10), source.get(), destination.get()), IMG_ERR_MEMORY);
    EXPECT_TRUE(samePixels(pictureOf(destination.get()), before));
  }
}

}  // namespace
}  // namespace test
