/*
 * Checks the frequency filter against a plain single-precision version of the same calculation.
 * slowFilter averages the planes of each pixel, pads to powers of two, transforms rows and then
 * columns, weights a ring of frequencies, transforms back, and scales the source's samples by the
 * result. Since the tests compare exact pixels, the sequence of float operations is part of the
 * expectation. Further tests vary the processor count, the rectangles, cancellation and the size.
 */
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>

#include "tests/support/picture.h"

namespace test {
namespace {

// The transform of one line in single precision, step by step as a radix-2 transform is written down: points in
// bit-reversed order, then stages of butterflies whose twiddles are made by turning through one angle per stage.
void transformLine(std::vector<std::complex<float>>& line, bool isForward) {
  const size_t length = line.size();
  // The inner loop adds one to a counter whose bits run backwards; for a length of 8 it yields 0,
  // 4, 2, 6, 1, 5, 3, 7. Swapping only when i is the smaller keeps a pair from being exchanged
  // twice, which would undo it.
  for (size_t i = 0, reversed = 0; i < length; ++i) {
    if (i < reversed) std::swap(line[i], line[reversed]);
    size_t bit = length / 2;
    for (; bit > 0 && (reversed & bit); bit /= 2) reversed ^= bit;
    reversed |= bit;
  }
  for (size_t half = 1; half < length; half *= 2) {
    // The angle is worked out in double and only its cosine and sine are rounded to float.
    const double angle = std::numbers::pi / half;
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    const std::complex<float> step(c, isForward ? -s : s);
    std::complex<float> twiddle(1, 0);
    for (size_t j = 0; j < half; ++j) {
      for (size_t a = j; a < length; a += 2 * half) {
        const std::complex<float> odd = line[a + half];
        // The products are spelled out to fix which float operations take place and in which
        // order.
        const std::complex<float> turned(twiddle.real() * odd.real() - twiddle.imag() * odd.imag(),
                                         twiddle.real() * odd.imag() + twiddle.imag() * odd.real());
        line[a + half] = line[a] - turned;
        line[a] = line[a] + turned;
      }
      // Each twiddle comes from the one before, so rounding errors build up along a stage. Calling
      // cos and sin for every j would be more exact and would no longer match bit for bit.
      twiddle = {twiddle.real() * step.real() - twiddle.imag() * step.imag(),
                 twiddle.real() * step.imag() + twiddle.imag() * step.real()};
    }
  }
  // Only the way back is scaled. Rows and columns together divide by width * height, so a round
  // trip keeps the size of the values.
  if (!isForward) {
    for (auto& point : line) point = {point.real() * (1.0f / length), point.imag() * (1.0f / length)};
  }
}

using Grid = std::vector<std::vector<std::complex<float>>>;

void transformRows(Grid& grid, bool isForward) {
  for (auto& row : grid) transformLine(row, isForward);
}

void transformColumns(Grid& grid, bool isForward) {
  std::vector<std::complex<float>> column(grid.size());
  for (size_t x = 0; x < grid[0].size(); ++x) {
    for (size_t y = 0; y < grid.size(); ++y) column[y] = grid[y][x];
    transformLine(column, isForward);
    for (size_t y = 0; y < grid.size(); ++y) grid[y][x] = column[y];
  }
}

float meanOf(const Picture& in, int x, int y) {
  int sum = 0;
  for (const int sample : in.pixel(x, y)) sum += sample;
  return static_cast<float>(sum) / in.planes;
}

// All of it in single precision, in the order of operations in which the filter is specified.
Picture slowFilter(const Picture& in, int a, int b) {
  // A 270 x 21 picture becomes a 512 x 32 grid; the cells outside the picture stay 0.
  const int width = std::bit_ceil(unsigned(in.width)), height = std::bit_ceil(unsigned(in.height));
  Grid grid(height, Grid::value_type(width));
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) grid[y][x] = meanOf(in, x, y);
  }
  transformRows(grid, true);
  transformColumns(grid, true);

  // The ring is measured by the picture's own shorter side, not the padded one: 300 x 270 gives m
  // = 135. Radius 55 then puts its centre at 74.25, and sharpness 100 gives a width of 189 / 5.8,
  // about 32.6.
  const float m = static_cast<float>(std::min(in.width / 2, in.height / 2));
  const float radius = a / 100.0f, sharpness = b / 100.0f;
  const float c = radius * m;
  const float w = m * 1.4f / ((2 - radius) * 4) * sharpness + (1 - sharpness) * m * 1.4f;
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      // The upper half of the indices stands for negative frequencies: at a width of 512, i = 511
      // is -1.
      const int di = i <= width / 2 ? i : i - width, dj = j <= height / 2 ? j : j - height;
      const float r = std::sqrt(static_cast<float>(di * di + dj * dj));
      const float e = -(r - c) * (r - c) * 2 / (w * w);
      // Weights below exp(-15) become exactly 0. The cut-off has to match, since the later stretch
      // depends on the smallest and largest values.
      const float weight = e >= -15 ? std::exp(e) : 0;
      grid[j][i] = {grid[j][i].real() * weight, grid[j][i].imag() * weight};
    }
  }
  transformRows(grid, false);
  transformColumns(grid, false);

  std::vector<float> v;
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      const std::complex<float> value = grid[y][x];
      v.push_back(std::sqrt(value.real() * value.real() + value.imag() * value.imag()));
    }
  }
  const auto [low, high] = std::ranges::minmax(v);
  // From radius 5 on, the values are stretched to 0 to 255. A range of at most 1 is only stretched
  // up to the middle of its limits, (high + low) / 2, and an empty range gives 0, which avoids a
  // division by zero.
  if (a >= 5) {
    for (float& value : v) {
      value = high - low > 1 ? (value - low) * 255 / (high - low)
              : high > low   ? (value - low) * (high + low) / (2 * (high - low))
                             : 0;
    }
  }
  return computedLike(in, [&](int x, int y, int plane) {
    const int sample = in.at(x, y, plane);
    // A nonzero sample also proves that the pixel's mean is above 0, so the division below is
    // defined. All planes of a pixel share one factor, which keeps their proportions until 255
    // cuts one off.
    if (sample == 0) return 0;
    return static_cast<int>(std::min(255.0f, sample * v[y * in.width + x] / meanOf(in, x, y)));
  });
}

TEST(FftFilter, PassesARingOfFrequencies) {
  Picture photo = noise(R_IMG_RGB, 270, 21), speck = flat(R_IMG_GRAY, 32, 32, {100});
  // A black pixel in the photo has a mean of 0 and exercises the early return in slowFilter.
  std::fill_n(&photo.at(5, 5), 3, 0);
  speck.at(9, 20) = 102;
  struct Case {
    Picture in;
    int radius, sharpness;
  };
  // Radii 4 and 5 lie on both sides of the stretch, and the first and fourth cases must act as if
  // limited to 0 to 100.
  const Case cases[] = {{photo, -20, -1},
                        {photo, 4, 60},
                        {photo, 5, 60},
                        {noise(R_IMG_MASK, 37, 260), 150, 999},
                        // What is left of this spans less than one level.
                        {speck, 10, 50}};
  for (const auto& [in, radius, sharpness] : cases) {
    const Picture expected = slowFilter(in, std::clamp(radius, 0, 100), std::clamp(sharpness, 0, 100));
    EXPECT_TRUE(samePixels(applied(IMGFFTPrep(in.type, radius, sharpness), in), expected)) << "radius " << radius;
  }
}

TEST(FftFilter, SharesEveryStageAmongTheProcessors) {
  const Picture photo = noise(R_IMG_RGB, 300, 270, 5);
  const Picture expected = slowFilter(photo, 55, 100);
  // The same exact picture is expected for every count, so dividing the work must not change any
  // rounding.
  for (const int cpuCount : {1, 3, 8}) {
    const CpuCount cpus(cpuCount);
    EXPECT_TRUE(samePixels(applied(IMGFFTPrep(R_IMG_RGB, 55, 100), photo), expected)) << cpuCount << " processors";
  }
}

// A flat 64 x 64 picture needs no padding and has only the constant frequency, so all filtered
// values are equal. In the single row, half the shorter side is 0, which leaves the ring without
// centre or width.
TEST(FftFilter, LeavesBlackWhereThereIsNothingToStretchOrNoRing) {
  EXPECT_TRUE(samePixels(applied(IMGFFTPrep(R_IMG_GRAY, 30, 50), flat(R_IMG_GRAY, 64, 64, {100})),
                         flat(R_IMG_GRAY, 64, 64, {0})));
  EXPECT_EQ(applied(IMGFFTPrep(R_IMG_GRAY, 0, 0), row(R_IMG_GRAY, {10, 200, 30})).samples, (Samples{0, 0, 0}));
}

// A host that fills the run record itself may leave the bounds empty: the filter needs only the two rectangles. These
// lie across the tiles' borders at different places, so that a tile of the destination takes pixels from four, and a
// batch of the source's rows takes them from two rows of tiles.
TEST(FftFilter, WorksFromTheRectanglesAlone) {
  const Picture photo = noise(R_IMG_RGB, 300, 280);
  const tagRECT from = tagRECT::at(7, 3, 270, 261), to = tagRECT::at(25, 12, 270, 261);
  const Picture part = computed(R_IMG_RGB, 270, 261, [&](int x, int y, int p) { return photo.at(x + 7, y + 3, p); });
  const Picture filtered = slowFilter(part, 30, 50);
  const Picture expected = computedLike(photo, [&](int x, int y, int p) {
    return to.contains(x, y) ? filtered.at(x - to.left, y - to.bottom, p) : photo.at(x, y, p);
  });

  for (const bool inPlace : {false, true}) {
    const ImageHandle source = imageOf(photo), copy = imageOf(photo);
    // In place the two rectangles overlap at different positions, so source pixels have to be read
    // before the result covers them. Everything outside the target rectangle must stay as it was.
    _RIMAGE* destination = inPlace ? source.get() : copy.get();
    EFFECT_DATA run;
    IMGInitEffectData(&run, CLR_COLORSPEC{}, ColorSystem::ColorContext{}, destination);
    run.srcImage = source.get();
    run.dstImage = destination;
    run.srcRect = from;
    run.dstRect = to;
    const Effect effect(IMGFFTPrep(R_IMG_RGB, 30, 50));
    EXPECT_EQ(IMGDoImageEx(&run, effect.get(), nullptr), IMG_OK);
    EXPECT_TRUE(samePixels(pictureOf(destination), expected)) << (inPlace ? "in place" : "apart");
  }
}

// Stopped in any stage, the destination holds a copy of the source, in place or from another image.
TEST(FftFilter, LeavesACopyOfTheSourceWhenStopped) {
  const Picture photo = noise(R_IMG_RGB, 300, 40), other = noise(R_IMG_RGB, 300, 40, 9);
  for (const double share : {0.0, 0.5, 0.9}) {
    for (const bool inPlace : {false, true}) {
      const ImageHandle source = imageOf(photo), apart = imageOf(other);
      _RIMAGE* destination = inPlace ? source.get() : apart.get();
      // The callback asks to stop once the work done exceeds the share; with 0.0 that is the first
      // report above zero.
      Progress progress(100, [&](uint32_t done, uint32_t total) { return done <= share * total; });
      EXPECT_EQ(runEffect(IMGFFTPrep(R_IMG_RGB, 30, 50), source.get(), destination, &progress), IMG_CANCELLED);
      EXPECT_TRUE(samePixels(pictureOf(destination), photo)) << share << (inPlace ? " in place" : " apart");
    }
  }
}

TEST(FftFilter, RefusesASideThatItCannotTransform) {
  // 65537 is the first side above 2^16 and would need a line of 131072 points. The refusal must
  // leave the destination as it was.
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
