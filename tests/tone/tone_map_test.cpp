/*
 * Checks the effects that work through tables of 256 entries a channel: tone map, levels,
 * automatic stretch, sample targets, equalizing and exposure. Most tests have a builder fill a
 * Table, from parameters or from a Histogram, and read chosen levels back with curve(); the others
 * run the effect on a small picture and compare samples. The expected values fix rounding, channel
 * order and the order of the steps, so a change in any of these shows up here.
 */
#include <array>
#include <climits>
#include <cmath>
#include <numeric>

#include "tests/support/picture.h"

namespace test {
namespace {

// Fills a new table, so that entries which a builder leaves alone can be told from those it sets.
constexpr uint8_t kUnwritten = 77;

struct Table : std::array<uint8_t, IMG_TONE_TABLE_SIZE> {
  Table() { fill(kUnwritten); }

  // Reads curve `index` at the given levels. Curves lie one after another, 256 entries each, so
  // level 5 of curve 2 is entry 517; at() throws if an entry is outside the table.
  Samples curve(int index, const Samples& levels) const {
    Samples values;
    for (const int level : levels) values.push_back(at(index * 256 + level));
    return values;
  }
};

struct Histogram : std::array<int32_t, RIP_HISTOGRAM_SIZE> {
  // Naming the base with empty braces zeroes the counts; without it they would start out
  // indeterminate.
  Histogram() : array{} {}
  int32_t* block(int index) { return data() + index * 256; }
};

CLR_COLORSPEC rgb(uint16_t red, uint16_t green, uint16_t blue) { return {CLR_RGB, {red, green, blue}}; }

Table levelsTable(unsigned type, const LevelsParams& p) {
  Table table;
  IMGBuildXlateEqualize(type, nullptr, table.data(), p.inLow, p.inHigh, p.outLow, p.outHigh, p.gamma, 0, 0, 0, 0);
  return table;
}

TEST(ToneMap, TakesEachSampleThroughItsChannelsCurve) {
  Table table, same;
  std::ranges::copy(noise(R_IMG_GRAY, IMG_TONE_TABLE_SIZE, 1, 5).samples, table.begin());
  // One curve for all channels takes another road.
  for (int i = 0; i < IMG_TONE_TABLE_SIZE; ++i) same[i] = table[i % 256];
  for (const auto& [curves, type] : {std::pair{table, R_IMG_RGB},
                                     {table, R_IMG_CMYK},
                                     {table, R_IMG_GRAY},
                                     {table, R_IMG_LAB},
                                     {table, R_IMG_RGB48},
                                     {table, R_IMG_GRAY16},
                                     {same, R_IMG_RGB},
                                     {same, R_IMG_CMYK}}) {
    const Picture in = noise(type, 261, 3);
    const int step = type == R_IMG_RGB48 || type == R_IMG_GRAY16 ? 257 : 1;
    const Picture expected = computedLike(in, [&, &curves = curves, type = type](int x, int y, int plane) {
      // Curves run red, green, blue while the samples lie blue first, so blue, plane 0, takes
      // curve 2. The other types keep their plane order.
      const int curve = type == R_IMG_RGB || type == R_IMG_RGB48 ? 2 - plane : plane;
      // Sixteen-bit samples are looked up by their whole byte and the entry is spread again: 40000
      // / 257 is 155, and entry 155 times 257 is the result.
      return curves[curve * 256 + in.at(x, y, plane) / step] * step;
    });
    ToneMapParams params{const_cast<uint8_t*>(curves.data())};
    EXPECT_TRUE(samePixels(applied(IMG_EFFECT_TONE_MAP, &params, in), expected)) << type;
    EXPECT_TRUE(samePixels(applied(IMGHistEqualizePrep(type, params.table), in), expected)) << type;
  }
  EXPECT_FALSE(IMGToneMapPrep(R_IMG_RGB, nullptr));
  EXPECT_FALSE(IMGEqualizePrep(R_IMG_PALETTED, table.data()));
}

// The gamma comes first, then the input range, then the output range. With gamma 200, 64 bends to
// 255 * sqrt(64 / 255), about 128, and (128 - 100) * 255 / 100 gives 71. Equal input limits make a
// step after that level, and reversed ones invert. Gamma 0 acts as 1, an exponent of 100, which
// takes 254 to 172.
TEST(Levels, BendThenStretchThenFit) {
  struct Case {
    int inLow, inHigh, outLow, outHigh, gamma;
    Samples in, out;
  };
  const Case cases[] = {
      {0, 255, 0, 255, 100, {0, 1, 128, 255}, {0, 1, 128, 255}},
      {0, 255, 0, 128, 100, {1, 255}, {1, 128}},
      {100, 200, 0, 255, 200, {39, 64, 157}, {0, 71, 255}},  // The gamma makes 100, 128 and 200 of these.
      {255, 0, 0, 255, 100, {0, 55, 255}, {255, 200, 0}},
      {90, 90, 10, 20, 100, {89, 90, 91}, {10, 10, 20}},
      {0, 255, 0, 255, 0, {200, 254, 255}, {0, 172, 255}},
      {INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN, {0, 255}, {255, 255}},
  };
  for (const Case& c : cases) {
    // The record holds gamma second, between the two input limits, unlike Case.
    const LevelsParams params{{c.inLow}, {c.gamma}, {c.inHigh}, {c.outLow}, {c.outHigh}};
    EXPECT_EQ(levelsTable(R_IMG_GRAY, params).curve(0, c.in), c.out) << &c - cases;
  }
}

// Entry 0 is the master for colour and plain lightness for Lab. Red's own curve lifts 0 to 51, and
// the master then scales it to 51 * 100 / 255 = 20; with the master first it would end at 51. In
// Lab, entry 1 moves curve 1 alone. The fourth curve stays unwritten in both.
TEST(Levels, PutTheMasterLastExceptInLab) {
  LevelsParams params;
  params.outHigh[0] = 100;
  params.outLow[1] = 51;
  const Table color = levelsTable(R_IMG_PALETTED, params), lab = levelsTable(R_IMG_LAB, params);
  const Samples expectedColor[] = {{20, 100}, {0, 100}, {0, 100}, {kUnwritten, kUnwritten}};
  const Samples expectedLab[] = {{0, 100}, {51, 255}, {0, 255}, {kUnwritten, kUnwritten}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(color.curve(c, {0, 255}), expectedColor[c]);
    EXPECT_EQ(lab.curve(c, {0, 255}), expectedLab[c]);
  }
}

TEST(Levels, ByNumberStretchTheHistogramOfTheBoundsAndOwnTheirTable) {
  const ImageHandle image = imageOf(row(R_IMG_RGB, {10, 50, 100, 20, 90, 120, 30, 150, 200, 0, 0, 0}));
  // The right and bottom edges are inclusive: this covers the first three pixels and leaves the
  // black fourth one out of the histogram. Blue then runs from 10 to 30, so 20 becomes 10 * 255 /
  // 20, rounded to 128.
  const tagRECT bounds{0, 0, 2, 0};
  auto* params = static_cast<LevelsParams*>(IMGCreateEffectParams(IMG_EFFECT_LEVELS));
  params->automatic = 1;
  IMGMAPPARAMS* effect =
      IMGPrepareEffect(IMG_EFFECT_LEVELS, params, image.get(), nullptr, &bounds, nullptr, nullptr, nullptr, {});
  // The parameters go before the effect runs, so the effect must not point into them.
  IMGDeleteEffectParams(IMG_EFFECT_LEVELS, params);
  EXPECT_EQ(applied(effect, pictureOf(image.get())).samples, (Samples{0, 0, 0, 128, 102, 51, 255, 255, 255, 0, 0, 0}));
}

TEST(AutoStretch, ClipsItsShareOfEachEndAtAnyPictureSize) {
  // The larger scale brings the total to 2,000,000,000, which still fits 32 bits, while its
  // product with a clipping share does not.
  for (const int scale : {1, 2'000'000}) {
    Histogram histogram;
    for (const auto& [level, count] : {std::pair{5, 10}, {20, 1}, {100, 969}, {220, 1}, {240, 19}}) {
      histogram.block(0)[level] = count * scale;
    }
    // The a and b channels' own blocks are not looked at.
    histogram.block(1)[60] = histogram.block(2)[60] = 1000 * scale;
    Table table;
    // The shares are hundredths of a percent, the light end first: 190 of 1000 counts is 19, just
    // those at 240, and 100 is 10, just those at 5. The range left is 20 to 220, so 120 becomes
    // 100 * 255 / 200, rounded to 128.
    IMGBuildXlateAutoEqualize(R_IMG_LAB, histogram.data(), table.data(), 190, 100);
    EXPECT_EQ(table.curve(0, {20, 21, 120, 219, 220}), (Samples{0, 1, 128, 254, 255}));
    EXPECT_EQ(table.curve(1, {20, 60, 61, 220}), (Samples{20, 60, 61, 220}));
    EXPECT_EQ(table.curve(2, {20, 60, 61, 220}), (Samples{20, 60, 61, 220}));
  }
}

TEST(AutoStretch, MakesAStepOfASingleLevel) {
  // The step normally comes just after the level. Nothing lies above 255, so there it comes one
  // level earlier and 255 turns white.
  for (const auto& [level, lastBlack] : {std::pair{0, 0}, {100, 100}, {255, 254}}) {
    Histogram histogram;
    histogram.block(0)[level] = 9;
    Table table;
    IMGBuildXlateAutoEqualize(R_IMG_GRAY, histogram.data(), table.data(), 5, 5);
    EXPECT_EQ(table.curve(0, {lastBlack, lastBlack + 1}), (Samples{0, 255}));
  }
}

TEST(SampleTarget, MovesEachPointAndTurnsInksAround) {
  const auto ink = [](uint16_t black) { return CLR_COLORSPEC{CLR_CMYK255, {0, 0, 0, black}}; };
  Table table;
  // Shadows come first, then highlights, both reckoned in light, which is 255 minus ink. Ink 200
  // to 100 halves every ink, taking 110 to 55; light 200 to 100 then halves the light, taking ink
  // 55 to 155. In the other order 110 would end near 91. Channel 4 is curve 3, and curve 0 stays
  // as it was.
  BuildXlateSampleTarget(R_IMG_CMYK, 4, 1, ink(200), ink(100), 0, {}, {}, 1, ink(55), ink(155), table.data());
  EXPECT_EQ(table.curve(3, {0, 110, 255}), (Samples{128, 155, 191}));
  EXPECT_EQ(table.curve(0, {0, 110, 255}), (Samples{0, 110, 255}));

  // The middle pair bends the curve and leaves its ends in place. Red 100 moves by 40, but 50,
  // halfway to the end, by a quarter of that, to 60. Green moves down in the same way: 155 by 40
  // and 205 by 10.
  BuildXlateSampleTarget(R_IMG_RGB, 0, 0, {}, {}, 1, rgb(100, 155, 0), rgb(140, 115, 0), 0, {}, {}, table.data());
  EXPECT_EQ(table.curve(0, {0, 50, 100, 255}), (Samples{0, 60, 140, 255}));
  EXPECT_EQ(table.curve(1, {155, 205}), (Samples{115, 195}));

  // Grey builds its one table whichever channel is asked for.
  for (const int channel : {0, 1, 3}) {
    Table gray;
    const CLR_COLORSPEC light{CLR_GRAY, {200}}, dimmer{CLR_GRAY, {100}};
    BuildXlateSampleTarget(R_IMG_GRAY, channel, 0, {}, {}, 0, {}, {}, 1, light, dimmer, gray.data());
    EXPECT_EQ(gray.curve(0, {0, 200, 255}), (Samples{0, 100, 127})) << channel;
  }

  Table lab;
  // Lab is not served: the table must come back without a single entry written.
  BuildXlateSampleTarget(R_IMG_LAB, 0, 0, {}, {}, 0, {}, {}, 0, {}, {}, lab.data());
  EXPECT_EQ(lab, Table());
}

TEST(SampleTarget, ByNumberServes16BitsAndRefusesWhatWouldTurnBlack) {
  const SampleTargetParams halving{
      .highlightSample = rgb(200, 200, 200), .highlightTarget = rgb(0, 170, 0), .channel = 1, .useHighlights = 1};
  SampleTargetParams params = halving;
  // All three samples follow their own targets although the record names channel 1: green goes
  // from 200 to 170, and blue and red have the target 0.
  EXPECT_EQ(applied(IMG_EFFECT_SAMPLE_TARGET, &params, row(R_IMG_RGB48, {9000, 200 * 257, 9000})).samples,
            (Samples{0, 170 * 257, 0}));
  // For a grey image the record's colours are turned to grey in place, and green 170 weighs 59
  // percent, which is 100. The RGB run has to come before this one, while the record still holds
  // RGB colours.
  EXPECT_EQ(applied(IMG_EFFECT_SAMPLE_TARGET, &params, row(R_IMG_GRAY16, {200 * 257})).samples, Samples{100 * 257});
  EXPECT_EQ(params.highlightTarget.GetType(), CLR_GRAY);

  SampleTargetParams idle, colorless{.useHighlights = 1};
  const Picture picture = noise(R_IMG_RGB, 9, 9);
  EXPECT_TRUE(samePixels(applied(IMG_EFFECT_SAMPLE_TARGET, &idle, picture), picture));
  // Lab is refused even with no pair switched on, and RGB is refused when highlights are on but no
  // colours were given.
  for (const auto& [type, record] : {std::pair{R_IMG_LAB, &idle}, {R_IMG_RGB, &colorless}}) {
    const ImageHandle image = imageOf(noise(type, 9, 9));
    EXPECT_FALSE(IMGDoEffect(IMG_EFFECT_SAMPLE_TARGET, record, image.get(), nullptr, nullptr, image.get(), nullptr,
                             nullptr, nullptr, {}));
  }
}

Table equalized(unsigned type, const Histogram& histogram, int channel, int shape, int floorPct, int ceilPct) {
  // Puts one setting in entries 1 to 4 and 0 in entry 0. The arrays are temporaries, which live
  // until the builder's call ends, so their data() pointers must not be kept longer.
  const auto five = [](int value) { return std::array{0, value, value, value, value}; };
  Table table;
  IMGBuildXlateHistEqualize(type, histogram.data(), table.data(), channel, five(shape).data(), five(floorPct).data(),
                            five(ceilPct).data());
  return table;
}

TEST(Equalize, FollowsTheCumulativeShareOfTheChosenChannels) {
  Histogram histogram;
  std::fill_n(histogram.block(1), 256, INT32_MAX);
  const Samples levels{0, 127, 255};
  // For RGB, curve 0 is built from block 1. At level 127 half of the counts are reached, and 0.5
  // cubed times 255 truncates to 31. The counts add up to far more than 32 bits hold. Curve 1 has
  // an empty block and comes out black, and curve 3 stays an identity.
  const Table all = equalized(R_IMG_RGB, histogram, IMG_ALL_CHANNELS, IMG_EQUALIZE_CUBIC, 0, 100);
  EXPECT_EQ(all.curve(0, levels), (Samples{0, 31, 255}));
  EXPECT_EQ(all.curve(1, levels), (Samples{0, 0, 0}));
  EXPECT_EQ(all.curve(3, {200}), Samples{200});

  const Table labA = equalized(R_IMG_LAB, histogram, 2, IMG_EQUALIZE_CUBIC, 0, 100);
  EXPECT_EQ(labA.curve(0, levels), levels);
  EXPECT_EQ(labA.curve(1, levels), (Samples{0, 31, 255}));

  // Lab's channels take the blocks from 0, each one a step where its counts are.
  histogram.block(0)[200] = 7;
  histogram.block(2)[100] = 7;
  const Table lab = equalized(R_IMG_LAB, histogram, IMG_ALL_CHANNELS, IMG_EQUALIZE_LINEAR, 0, 100);
  EXPECT_EQ(lab.curve(0, {0, 199, 200, 255}), (Samples{0, 0, 255, 255}));
  EXPECT_EQ(lab.curve(1, levels), (Samples{0, 127, 255}));
  EXPECT_EQ(lab.curve(2, {0, 99, 100, 255}), (Samples{0, 0, 255, 255}));
}

TEST(Equalize, FlattensTheBinsUntilTheySettle) {
  for (const auto& [floorPct, ceilPct] : {std::pair{0, 100}, {30, 90}, {60, 20}, {0, 60}}) {
    Histogram histogram;
    for (int i = 0; i < 256; ++i) histogram.block(1)[i] = static_cast<int>(3e6 * std::exp(-std::abs(i - 80) / 14.0));

    std::vector<int64_t> bins(histogram.block(1), histogram.block(2));
    const auto sum = [&](int count) { return std::accumulate(bins.begin(), bins.begin() + count, int64_t{0}); };
    const int64_t limit = sum(256) / 40;
    // Starting `moved` above the limit lets the first pass run. Passes stop after ten, or once one
    // moves no more than a fortieth of the original total.
    for (int64_t pass = 0, moved = limit + 1; pass < 10 && moved > limit; ++pass) {
      // The ceiling lies between the mean bin and the highest, and the floor is a share of the
      // mean; 25600 is 100 percent times 256 bins. At 100 percent the ceiling is the highest bin
      // and cuts nothing. Both are taken anew each pass, since clamping changes the total.
      const int64_t high = (100 - ceilPct) * sum(256) / 25600 + std::ranges::max(bins) * ceilPct / 100;
      const int64_t low = sum(256) * floorPct / 25600;
      moved = 0;
      for (int64_t& bin : bins) {
        moved += std::abs(bin - std::clamp(bin, low, high));
        bin = std::clamp(bin, low, high);
      }
    }
    const Table table = equalized(R_IMG_GRAY, histogram, IMG_ALL_CHANNELS, IMG_EQUALIZE_LINEAR, floorPct, ceilPct);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], static_cast<int>(1.0 * sum(i + 1) / sum(256) * 255)) << i;
  }
}

TEST(Exposure, HasFourCurves) {
  const Picture in = row(R_IMG_GRAY, {0, 1, 2, 16, 64, 128, 192, 255});
  // Level 0 multiplies by 1.25 and level 2 by 1.5, truncated and capped at 255: 2 gives 2 and 3,
  // and 192 gives 240 and 255.
  const std::pair<int, Samples> cases[] = {{0, {0, 1, 2, 20, 80, 160, 240, 255}},
                                           {2, {0, 1, 3, 24, 96, 192, 255, 255}},
                                           {3, {9, 9, 40, 133, 195, 226, 244, 255}},
                                           {9, {0, 13, 19, 60, 131, 193, 241, 255}}};
  for (const auto& [level, out] : cases) EXPECT_EQ(applied(IMGExposurePrep(in.type, level), in).samples, out);

  ExposureParams params;
  EXPECT_EQ(applied(IMG_EFFECT_EXPOSURE, &params, row(R_IMG_CMYK, {1, 2, 16, 64})).samples, (Samples{13, 19, 60, 131}));
  // The byte is truncated, not rounded: 17 * 257 - 1 counts as 16 and gives 60, and 256 counts as
  // 0.
  EXPECT_EQ(applied(IMG_EFFECT_EXPOSURE, &params, row(R_IMG_RGB48, {256, 17 * 257 - 1, 65535})).samples,
            (Samples{0, 60 * 257, 65535}));
}

}  // namespace
}  // namespace test
