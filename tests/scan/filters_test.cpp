// Scan noise, scan moire and deinterlace.

#include <climits>

#include "tests/scan/windows.h"

namespace test {
namespace {

// Across a tile border in each direction, and too small for a window.
std::vector<Picture> subjects() {
  return {noise(R_IMG_RGB, 262, 5), noise(R_IMG_GRAY, 6, 260), noise(R_IMG_CMYK, 2, 2), noise(R_IMG_GRAY, 1, 1)};
}

TEST(ScanNoise, MovesEachSampleTowardItsWindowsRankOrMean) {
  // Positions in the sorted window of nine: 8 is the highest sample, 4 the median, 0 the lowest.
  // The -1 fills the place of the mean, which is computed without this table.
  constexpr int kRankOfMode[] = {8, 7, 6, 5, 4, -1, 3, 2, 1, 0};
  for (const Picture& source : subjects()) {
    for (int mode = 0; mode <= 9; ++mode) {
      for (const int amount : {100, 50, -170, INT_MAX}) {
        const Picture expected = computedLike(source, [&](int x, int y, int plane) {
          Samples window = nineAround(source, x, y, plane);
          // Must be read before the sort, which moves the centre away from index 4. The 64 bits
          // keep the product with INT_MAX below from overflowing.
          const int64_t centre = window[4];
          std::ranges::sort(window);
          const int filtered = mode == IMG_SCAN_NOISE_MEAN ? sumOf(window) / 9 : window[kRankOfMode[mode]];
          // With a centre of 100 and a filtered value of 60, an amount of 50 gives 80, and -170
          // moves away from it to 168.
          return clampByte(centre + (filtered - centre) * amount / 100);
        });
        ScanNoiseParams params{mode, amount};
        EXPECT_TRUE(samePixels(applied(IMG_EFFECT_SCAN_NOISE, &params, source), expected)) << mode << ", " << amount;
      }
    }
  }
}

TEST(ScanMoire, LowPassesTrailTheirPixelsWithoutSeams) {
  for (const Picture& source : subjects()) {
    const Picture large = computedLike(source, [&](int x, int y, int plane) {
      return clampByte(trailingSum(source, x, y, plane, {{252, 137, -37}, {137, 102, -26}, {-37, -26, -11}}) * 1297 >>
                       20);
    });
    const Picture small = computedLike(source, [&](int x, int y, int plane) {
      // The table is one quarter of a symmetric window, centre first: 25 + 4 * 15 + 4 * 11 = 129.
      // Divided by 128, a flat 200 comes out as 201.
      return clampByte(trailingSum(source, x, y, plane, {{25, 15}, {15, 11}}) / 128);
    });
    EXPECT_TRUE(samePixels(applied(IMGScanMoirePrep(source.type, IMG_MOIRE_LOW_PASS_5X5, 0), source), large));
    EXPECT_TRUE(samePixels(applied(IMGScanMoirePrep(source.type, IMG_MOIRE_LOW_PASS_3X3, 0), source), small));
  }
}

TEST(ScanMoire, SharpensOrSoftensByAnyAmount) {
  for (const Picture& source : subjects()) {
    // An amount of 6 changes nothing, smaller ones push a sample away from its neighbours and
    // larger ones pull it toward them. The type is wide because INT_MIN - 6 does not fit an int.
    for (const int64_t amount : {0, 5, 6, 10, 47, 3000, INT_MAX, INT_MIN}) {
      const Picture expected = computedLike(source, [&](int x, int y, int plane) {
        const int centre = source.at(x, y, plane);
        return clampByte(centre + (sumOf(nineAround(source, x, y, plane)) - 9 * centre) * (amount - 6) / 50);
      });
      IMGMAPPARAMS* effect = IMGScanMoirePrep(source.type, IMG_MOIRE_BY_AMOUNT, static_cast<int>(amount));
      EXPECT_TRUE(samePixels(applied(effect, source), expected)) << amount;
    }
  }
}

TEST(ScanMoire, GivesTheKnownValuesForADotOnAFlatGround) {
  // By amount 0, a dot of 100 on 200 has neighbours that exceed it by 800 in all, and 100 - 800 *
  // 6 / 50 = 4. The lightened dots rise by 44 whatever the ground, up to the limit of 255.
  const struct {
    int mode, ground, dot, expected;
  } cases[] = {
      {IMG_MOIRE_LOW_PASS_5X5, 200, 200, 199}, {IMG_MOIRE_LOW_PASS_3X3, 200, 200, 201},
      {IMG_MOIRE_LOW_PASS_3X3, 255, 255, 255}, {IMG_MOIRE_BY_AMOUNT, 200, 100, 4},
      {IMG_MOIRE_LIGHTEN, 200, 100, 144},      {IMG_MOIRE_LIGHTEN, 100, 200, 244},
      {IMG_MOIRE_LIGHTEN, 0, 250, 255},
  };
  for (const auto& c : cases) {
    Picture source = flat(R_IMG_GRAY, 5, 5, {c.ground});
    source.at(2, 2) = c.dot;
    EXPECT_EQ(applied(IMGScanMoirePrep(R_IMG_GRAY, c.mode, 0), source).at(2, 2), c.expected) << "case " << &c - cases;
  }
}

TEST(ScanFilters, RefuseModesThatTheyDoNotHave) {
  const Picture picture = noise(R_IMG_RGB, 600, 3);
  const ImageHandle image = imageOf(picture);
  for (IMGMAPPARAMS* effect : {IMGScanNoisePrep(R_IMG_RGB, -1, 100), IMGScanNoisePrep(R_IMG_RGB, 10, 100),
                               IMGScanMoirePrep(R_IMG_RGB, -1, 0), IMGScanMoirePrep(R_IMG_RGB, 4, 0)}) {
    // Source and destination are the same image, so a tile written before the refusal would show
    // in the comparison after the loop.
    EXPECT_EQ(runEffect(effect, image.get(), image.get()), IMG_ERR_UNSUPPORTED);
  }
  EXPECT_TRUE(samePixels(pictureOf(image.get()), picture));
}

TEST(Deinterlace, RebuildsOneFieldFromTheOther) {
  for (const Picture& source : subjects()) {
    for (const int field : {0, 1, -1, 2}) {
      for (const int method : {0, 1, 2}) {
        const Picture expected = computedLike(source, [&](int x, int y, int plane) {
          // Field 0 or 2 rebuilds the even rows, 1 or -1 the odd ones. The test is against 0 and
          // not 1 because -1 % 2 is -1 in C++. A single row has no neighbour to be rebuilt from
          // and stays.
          if ((y + field) % 2 != 0 || source.height == 1) return source.at(x, y, plane);
          // Row 0 has nothing below it and borrows row 1, while a rebuilt last row uses the one
          // before it twice. The average at either edge is therefore just a copy.
          const int below = source.at(x, y == 0 ? 1 : y - 1, plane);
          const int above = source.at(x, y == source.height - 1 ? y - 1 : y + 1, plane);
          return method == IMG_DEINTERLACE_AVERAGE ? (below + above) / 2 : below;
        });
        EXPECT_TRUE(samePixels(applied(IMGDeinterlacePrep(source.type, field, method), source), expected))
            << field << ", " << method;
      }
    }
  }
}

}  // namespace
}  // namespace test
