/*
 * Checks the filters that pick a sample by rank from a square window (median, dust and scratch,
 * maximum, minimum) against slow references that gather each window sample by sample. slowMedian
 * and slowExtreme share window() but hand it different column rules, because the two kinds of
 * filter treat columns beyond the region differently. A test builds a picture, runs the filter on
 * an image made from it, reads the image back and compares the pixels with the reference.
 * Rectangles are inclusive, with y growing from bottom to top, so right and top are themselves
 * valid coordinates.
 */
#include "tests/support/picture.h"

namespace test {
namespace {

// Slopes under the noise, so that the ranks of large windows vary too.
Picture hills(unsigned type, int width, int height) {
  const Picture grain = noise(type, width, height);
  return computedLike(grain, [&](int x, int y, int plane) {
    // The slope falls from 320 to 0 and climbs back, which less 80 spans -80 to 240. The noise
    // adds at most 85, so valleys clamp to 0 and windows there hold many equal samples.
    return std::clamp(std::abs((x * 5 + y * 3 + plane * 99) % 640 - 320) - 80 + grain.at(x, y, plane) / 3, 0, 255);
  });
}

// Rows beyond the region repeat its edge row, while the caller decides about columns. The result
// holds (2 * radius + 1) squared samples, repeats included: 9 for radius 1, 1681 for radius 20.
Samples window(const Picture& in, int x, int y, int plane, int radius, const tagRECT& region,
               const std::function<int(int)>& column) {
  Samples samples;
  for (int u = x - radius; u <= x + radius; ++u) {
    for (int v = y - radius; v <= y + radius; ++v) {
      samples.push_back(in.at(column(u), std::clamp(v, region.bottom, region.top), plane));
    }
  }
  return samples;
}

Picture slowMedian(const Picture& in, int radius, const tagRECT& region) {
  return computedLike(in, [&](int x, int y, int plane) {
    const int first = x - x % RIP_TILE_SIDE;
    Samples samples = window(in, x, y, plane, radius, region, [&](int u) {
      // Columns up to first + radius belong to the window of the tile's first pixel; of these, the
      // ones outside the region read column first. Later ones stop at the region's right edge but
      // are not moved at its left. At width 259 and radius 3, the pixel at x = 257 has first =
      // 256: column 259 reads 256, yet column 260 reads 258.
      return u > first + radius ? std::min(u, region.right) : region.contains(u, region.top) ? u : first;
    });
    // The count is odd, so size / 2 is the exact middle, index 4 of 9 for radius 1.
    std::ranges::nth_element(samples, samples.begin() + samples.size() / 2);
    return samples[samples.size() / 2];
  });
}

Picture slowExtreme(const Picture& in, bool isHighest, int radius, int weight, const tagRECT& region) {
  return computedLike(in, [&](int x, int y, int plane) {
    if (in.type == R_IMG_LAB && plane > 0) return in.at(x, y, plane);
    const auto [low, high] = std::ranges::minmax(
        window(in, x, y, plane, radius, region, [&](int u) { return std::clamp(u, region.left, region.right); }));
    // The weight counts in 256ths: 256 replaces the sample by the extreme, and 128 takes 100 with
    // a highest of 200 to 150.
    return (in.at(x, y, plane) * (256 - weight) + (isHighest ? high : low) * weight) / 256;
  });
}

// Source and destination are one image, so windows must see the samples from before the run even
// where neighbours are already written. The region limits what windows read, not which pixels are
// written.
Picture appliedInRegion(IMGMAPPARAMS* prepared, const Picture& in, const tagRECT& region) {
  const Effect effect(prepared);
  const ImageHandle image = imageOf(in);
  EFFECT_DATA run = wholeRun(image.get(), image.get());
  run.srcRegion = region;
  EXPECT_EQ(IMGDoImageEx(&run, effect.get(), nullptr), IMG_OK);
  return pictureOf(image.get());
}

TEST(RankOrder, MedianIsTheMiddleOfTheWindow) {
  // The second tile of these is narrower than the larger windows' reach, which the rule for the first window shows.
  const std::pair<Picture, int> cases[] = {
      {noise(R_IMG_CMYK, 259, 9), 1},  {noise(R_IMG_LAB, 258, 60), 2},   {hills(R_IMG_GRAY, 259, 262), 3},
      {noise(R_IMG_CMYK, 70, 12), 4},  {hills(R_IMG_RGB, 261, 25), 10},  {hills(R_IMG_GRAY, 270, 30), 99},
      {noise(R_IMG_CMYK, 300, 7), 2},  {noise(R_IMG_GRAY, 261, 5), 2},   {noise(R_IMG_RGB, 9, 9), -3},
      {noise(R_IMG_RGB, 520, 270), 1}, {noise(R_IMG_GRAY, 260, 300), 2}, {noise(R_IMG_GRAY, 297, 6), 1},
      {noise(R_IMG_RGB, 276, 5), 1}};
  for (auto [in, radius] : cases) {
    MedianParams params{radius};
    // A radius out of range has to act as the nearest of 1 to 20: 99 works as 20 and -3 as 1.
    EXPECT_TRUE(
        samePixels(applied(IMG_EFFECT_MEDIAN, &params, in), slowMedian(in, std::clamp(radius, 1, 20), in.rect())))
        << "radius " << radius;
  }
}

TEST(RankOrder, MedianReadsTilesOfOneColorAcrossTheirBorders) {
  const ImageHandle source = imageOf(noise(R_IMG_RGB, 300, 270));
  RIPTILE* const* tiles = static_cast<RIPTILE* const*>(RIPGetRIMAGETileArrayAsVoidPtr(source.get()));
  CLR_COLORSPEC color;
  CLR_COLORSPEC::MakeRGB(color, 200, 90, 40);
  ASSERT_TRUE(RIPSetTileColor(&tiles[0][1], color) && RIPSetTileColor(&tiles[1][0], color));
  // Read back after the recolouring, since the noise that built the source no longer describes
  // those two tiles.
  const Picture in = pictureOf(source.get());
  for (const int radius : {1, 2}) {
    const ImageHandle destination = imageOf(in);
    EXPECT_EQ(runEffect(IMGKrnMedianPrep(in.type, radius), source.get(), destination.get()), IMG_OK);
    EXPECT_TRUE(samePixels(pictureOf(destination.get()), slowMedian(in, radius, in.rect()))) << "radius " << radius;
  }
}

TEST(RankOrder, MedianReadsItsSourceWhereverTheRectanglesLie) {
  // One reference over the whole picture serves both cases, because windows at the edge of the
  // source rectangle still read the picture around it. Clamping to that rectangle would change the
  // pixels along its edges.
  const Picture in = noise(R_IMG_RGB, 600, 290), median = slowMedian(in, 1, in.rect());
  const Picture before = noise(R_IMG_RGB, 300, 280, 5);
  // Moved by whole tiles across and part of one down, and by parts of tiles both ways.
  const std::pair<tagRECT, tagRECT> cases[] = {{tagRECT::at(256, 3, 290, 270), tagRECT::at(0, 9, 290, 270)},
                                               {tagRECT::at(100, 17, 280, 260), tagRECT::at(4, 0, 280, 260)}};
  for (const auto& [from, to] : cases) {
    const ImageHandle source = imageOf(in), destination = imageOf(before);
    EFFECT_DATA run = wholeRun(source.get(), destination.get());
    run.srcRect = from, run.dstRect = to;
    const Effect effect(IMGKrnMedianPrep(in.type, 1));
    EXPECT_EQ(IMGDoImageEx(&run, effect.get(), nullptr), IMG_OK);
    const int dx = from.left - to.left, dy = from.bottom - to.bottom;
    // Pixels outside the destination rectangle must keep their earlier samples. The structured
    // binding is copied into the closure because some compilers refuse to capture one directly.
    const Picture expected = computedLike(before, [&, to = to](int x, int y, int p) {
      return to.contains(x, y) ? median.at(x + dx, y + dy, p) : before.at(x, y, p);
    });
    EXPECT_TRUE(samePixels(pictureOf(destination.get()), expected)) << "from " << from.left << ", " << from.bottom;
  }
}

TEST(RankOrder, MedianFillsAFreshDestination) {
  const Picture in = noise(R_IMG_RGB, 300, 270);
  const ImageHandle source = imageOf(in);
  for (const int radius : {1, 2}) {
    // Not filled from a picture first, so what is compared below has to come from the filter.
    const ImageHandle destination = zeb::makeImage(R_IMG_RGB, 300, 270);
    EXPECT_EQ(runEffect(IMGKrnMedianPrep(in.type, radius), source.get(), destination.get()), IMG_OK);
    EXPECT_TRUE(samePixels(pictureOf(destination.get()), slowMedian(in, radius, in.rect()))) << "radius " << radius;
  }
}

TEST(RankOrder, DustAndScratchKeepsSamplesThatAreCloserToTheMedianThanTheThreshold) {
  const Picture in = noise(R_IMG_RGB, 70, 20), median = slowMedian(in, 2, in.rect());
  // No difference is below -3, so the median is taken throughout; each is below 256, so the source
  // stays. At 60, a difference of 59 keeps the sample and 60 replaces it.
  for (const int threshold : {-3, 60, 256}) {
    DustScratchParams params{2, threshold};
    EXPECT_TRUE(
        samePixels(applied(IMG_EFFECT_DUST_SCRATCH, &params, in), computedLike(in, [&](int x, int y, int p) {
                     return (std::abs(median.at(x, y, p) - in.at(x, y, p)) < threshold ? in : median).at(x, y, p);
                   })));
  }
}

TEST(RankOrder, MaximumLightensAndMinimumDarkens) {
  struct Case {
    Picture in;
    int radius, percent, weight;
  };
  // The weight is the percentage, held to 1 to 100, in 256ths rounded down: 99 gives 99 * 256 /
  // 100 = 253, while 0 counts as 1 and gives 2.
  const Case cases[] = {{hills(R_IMG_GRAY, 262, 262), 4, 100, 256},
                        {hills(R_IMG_RGB, 270, 48), 10, 150, 256},
                        {hills(R_IMG_CMYK, 40, 20), 0, 50, 128},
                        {hills(R_IMG_LAB, 40, 20), 2, 0, 2},
                        {hills(R_IMG_GRAY, 90, 90), 25, 99, 253}};
  for (const auto& [in, radius, percent, weight] : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << radius);
    const int reach = std::clamp(radius, 1, 20);
    // CMYK samples measure ink, so there the lightest sample is the lowest and the maximum filter
    // must look for that.
    const bool isLight = in.type != R_IMG_CMYK;
    EXPECT_TRUE(samePixels(applied(IMGKrnMaximumPrep(in.type, radius, percent), in),
                           slowExtreme(in, isLight, reach, weight, in.rect())));
    EXPECT_TRUE(samePixels(applied(IMGKrnMinimumPrep(in.type, radius, percent), in),
                           slowExtreme(in, !isLight, reach, weight, in.rect())));
  }
}

TEST(RankOrder, ExtremesReadTheirSourceWhereverTheRectanglesLie) {
  // Three columns and rows of tiles, the last of one colour, and rectangles moved by parts of tiles: the windows' rows
  // cross the tiles' borders every way.
  const ImageHandle source = imageOf(hills(R_IMG_RGB, 600, 530));
  RIPTILE* const* tiles = static_cast<RIPTILE* const*>(RIPGetRIMAGETileArrayAsVoidPtr(source.get()));
  CLR_COLORSPEC color;
  CLR_COLORSPEC::MakeRGB(color, 200, 90, 40);
  ASSERT_TRUE(RIPSetTileColor(&tiles[2][2], color));
  const Picture in = pictureOf(source.get()), highest = slowExtreme(in, true, 6, 256, in.rect());
  const Picture before = noise(R_IMG_RGB, 600, 530, 5);
  const std::pair<tagRECT, tagRECT> cases[] = {{in.rect(), in.rect()},
                                               {tagRECT::at(100, 17, 480, 500), tagRECT::at(4, 0, 480, 500)}};
  for (const auto& [from, to] : cases) {
    const ImageHandle destination = imageOf(before);
    EFFECT_DATA run = wholeRun(source.get(), destination.get());
    run.srcRect = from, run.dstRect = to;
    const Effect effect(IMGKrnMaximumPrep(in.type, 6, 100));
    EXPECT_EQ(IMGDoImageEx(&run, effect.get(), nullptr), IMG_OK);
    // The second case gives dx = 96, so destination column 160 reads source column 256, and a tile
    // border of the source falls inside a destination tile.
    const int dx = from.left - to.left, dy = from.bottom - to.bottom;
    const Picture expected = computedLike(before, [&, to = to](int x, int y, int p) {
      return to.contains(x, y) ? highest.at(x + dx, y + dy, p) : before.at(x, y, p);
    });
    EXPECT_TRUE(samePixels(pictureOf(destination.get()), expected)) << "from " << from.left << ", " << from.bottom;
  }
}

TEST(RankOrder, WindowsKeepToTheRegionEvenWhereItDoesNotHoldThePixel) {
  const Picture in = noise(R_IMG_RGB, 60, 30);
  // The fields run left, top, right, bottom, so the second region is five columns by one row,
  // smaller than the larger windows. With the first region and radius 1, the maximum at (0, 0)
  // clamps each position to (1, 4) and returns that sample.
  for (const tagRECT region : {tagRECT{1, 25, 50, 4}, tagRECT{40, 20, 44, 20}}) {
    for (const int radius : {1, 2, 5}) {
      EXPECT_TRUE(
          samePixels(appliedInRegion(IMGKrnMedianPrep(in.type, radius), in, region), slowMedian(in, radius, region)));
      EXPECT_TRUE(samePixels(appliedInRegion(IMGKrnMaximumPrep(in.type, radius, 100), in, region),
                             slowExtreme(in, true, radius, 256, region)));
    }
  }
}

}  // namespace
}  // namespace test
