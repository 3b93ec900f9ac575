/*
 * Checks what a host gets when it names an effect by number. The first tests cover parameter
 * records: their default words, how their fields reach the Preps, and what a delete under a wrong
 * number does. The next one covers the rectangles, where a refused call returns 0 and must leave
 * the destination alone. The PalettePath tests run a paletted image through its palette, so that
 * the colors change while the pixels keep their indices.
 */
#include <map>

#include "tests/support/picture.h"

namespace test {
namespace {

int invert(_RIMAGE* source, const tagRECT* area, _RIMAGE* destination, const tagRECT* rect) {
  return IMGDoEffect(IMG_EFFECT_INVERT, nullptr, source, area, nullptr, destination, rect, nullptr, nullptr, {});
}

// The bytes are widened to the ints of Samples, so that a failed comparison prints numbers.
Samples entryOf(const _RIMAGE* image, int index) {
  uint8_t red, green, blue;
  RIPGetPaletteEntry(RIPGetPalette(image), index, &red, &green, &blue);
  return {red, green, blue};
}

TEST(EffectNumbers, RecordsStartWithTheirDefaultsInTheOrderThatHostsKnow) {
  const std::map<int, Samples> leadingWords{
      {2, {0, 0, 0}},
      {3, {100}},
      {4, {4}},
      {5, {1, 1, 1, 1, 0, 0, 0}},
      {7, {0, 0, 0, 0, 0, 100, 100, 100, 100, 100, 255, 255, 255, 255, 255,
           0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 0,   5,   5,   0}},
      {16, {0, 10, 10, 100, 0, 0}},
      {23, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
      {37, {10, 10}},
      {41, {500}},
      {42, {3, 3}},
      {46, {50}},
      {47, {50}},
      {50, {127}},
      {51, {127}},
      {52, {0, 2, 50, 50}},
      {54, {1, 127}},
      {56, {1}},
      {58, {127, 1}},
      {66, {25, 0, 0}},
      {67, {1, 100, 0}},
      {72, {0, 0, 0, 127, 255}},
      {76, {-30000, -30000, -30000, -30000}},
      {77, {0, 50}},
      {80, {5, 100}},
      {82, {4}},
      {127, {40, 60, 40, 60, 20, 80, 0, 0}},
      {128, {0, 2}},
      {129, {255, 0, 0, 100, 0}},
      {132, {20}},
  };
  int served = 0;
  // The range starts at -1 to include a number below the table. Numbers that have no record give
  // null, and that null goes to the delete call as well.
  for (int number = -1; number <= 133; ++number) {
    void* record = IMGCreateEffectParams(number);
    served += record != nullptr;
    if (const auto expected = leadingWords.find(number); expected != leadingWords.end()) {
      ASSERT_NE(record, nullptr) << number;
      const auto* words = static_cast<int32_t*>(record);
      // Only as many words are compared as the map lists, so a record may be longer than its row
      // here.
      EXPECT_EQ(Samples(words, words + expected->second.size()), expected->second) << number;
    }
    IMGDeleteEffectParams(number, record);
  }
  // The map lists 29 numbers. The other 12 that have a record are only counted, so a new effect in
  // this range changes this total.
  EXPECT_EQ(served, 41);
}

TEST(EffectNumbers, TheTableEffectsHandTheirFieldsToTheirPreps) {
  const Picture picture = noise(R_IMG_RGB, 30, 20);
  const auto expectSame = [&](IMG_EFFECT number, auto record, IMGMAPPARAMS* direct) {
    EXPECT_TRUE(samePixels(applied(number, &record, picture), applied(direct, picture))) << number;
  };
  expectSame(IMG_EFFECT_BCI, BCIParams{10, 20, 30}, IMGAdjustBCIPrep(R_IMG_RGB, 10, 20, 30));
  expectSame(IMG_EFFECT_GAMMA, GammaParams{70}, IMGGammaPrep(R_IMG_RGB, 70));
  // The empty braces take the struct's own defaults, which must agree with the 4 here and the 127
  // of solarize.
  expectSame(IMG_EFFECT_POSTERIZE, PosterizeParams{}, IMGPosterizePrep(R_IMG_RGB, 4));
  expectSame(IMG_EFFECT_SOLARIZE, SolarizeParams{}, IMGSolarizePrep(R_IMG_RGB, 127));
  // The record holds 1, 2, 3, 0 before the three amounts, while the Prep takes the amounts first.
  expectSame(IMG_EFFECT_COLOR_BALANCE, ColorBalanceParams{1, 2, 3, 0, 10, 20, -30},
             IMGAdjustCBalancePrep(R_IMG_RGB, 10, 20, -30, 1, 2, 3, 0));
}

TEST(EffectNumbers, ANumberWithoutARowFreesNothing) {
  int onTheStack[4] = {};
  IMGDeleteEffectParams(999, onTheStack);
  void* lens = IMGCreateEffectParams(IMG_EFFECT_BW_LENS);
  // Number 10 has no row, as the null from the next call shows, so the lens must survive this call
  // and be freed just once, under its own number.
  IMGDeleteEffectParams(10, lens);
  EXPECT_EQ(IMGCreateEffectParams(10), nullptr);
  IMGDeleteEffectParams(IMG_EFFECT_BW_LENS, lens);
}

TEST(EffectNumbers, RectanglesHaveDefaultsAndMustFit) {
  const ImageHandle source = imageOf(row(R_IMG_GRAY, {1, 2, 3, 4})), destination = imageOf(row(R_IMG_GRAY, {0, 0, 0}));
  // Both edges of a rectangle are inclusive: lastTwo covers columns 2 and 3, and overhanging ends
  // at column 4 of an image whose last column is 3.
  const tagRECT lastTwo{2, 0, 3, 0}, overhanging{3, 0, 4, 0}, onePixel{0, 0, 0, 0};
  // Null rectangles stand for the whole source, and its four pixels do not fit into three.
  EXPECT_EQ(invert(source.get(), nullptr, destination.get(), nullptr), 0);
  EXPECT_EQ(invert(source.get(), &lastTwo, destination.get(), &onePixel), 0);
  EXPECT_EQ(invert(source.get(), &overhanging, destination.get(), nullptr), 0);
  EXPECT_EQ(invert(nullptr, nullptr, destination.get(), nullptr), 0);
  EXPECT_EQ(IMGDoEffect(IMG_EFFECT_GAMMA, nullptr, source.get(), nullptr, nullptr, source.get(), nullptr, nullptr,
                        nullptr, {}),
            0);
  EXPECT_EQ(pictureOf(destination.get()).samples, (Samples{0, 0, 0}));

  // Without a destination rectangle the area lands at the origin in its own size: 3 and 4 become
  // 252 and 251, and the third pixel stays 0.
  EXPECT_EQ(invert(source.get(), &lastTwo, destination.get(), nullptr), 1);
  EXPECT_EQ(pictureOf(destination.get()).samples, (Samples{252, 251, 0}));
}

TEST(PalettePath, ChangesThePaletteAndCopiesTheIndices) {
  const Picture indices = row(R_IMG_PALETTED, {5, 6, 7});
  const ImageHandle source = imageOf(indices), destination = imageOf(row(R_IMG_PALETTED, {0, 0, 0}));
  int onPalette = 0;
  const Effect effect(
      IMGPrepareEffect(IMG_EFFECT_INVERT, nullptr, source.get(), nullptr, nullptr, nullptr, nullptr, &onPalette, {}));
  EXPECT_EQ(effect->imageType, R_IMG_RGB);
  // The source comes last because that run changes its palette in place. The check of entry 5 at
  // the start of the second pass also proves that the first run left the source's palette alone.
  for (_RIMAGE* target : {destination.get(), source.get()}) {
    EXPECT_EQ(entryOf(source.get(), 5), (Samples{5, 35, 240}));
    EXPECT_EQ(IMGApply(IMG_EFFECT_INVERT, nullptr, effect.get(), source.get(), nullptr, nullptr, target, nullptr,
                       nullptr, nullptr, {}, onPalette),
              1);
    EXPECT_EQ(entryOf(target, 5), (Samples{250, 220, 15}));
    EXPECT_TRUE(samePixels(pictureOf(target), indices));
  }
}

TEST(PalettePath, SeparatesASharedPaletteEvenIfTheDestinationOwnedIt) {
  const ImageHandle source = zeb::makeImage(R_IMG_PALETTED, 1, 1), destination = imageOf(row(R_IMG_PALETTED, {0}));
  // Both images now use one palette, so inverting it in place would change the source's colors
  // too.
  RIPSetPalette(source.get(), RIPGetPalette(destination.get()));
  EXPECT_EQ(invert(source.get(), nullptr, destination.get(), nullptr), 1);
  EXPECT_EQ(entryOf(source.get(), 5), (Samples{5, 35, 240}));
  EXPECT_EQ(entryOf(destination.get(), 5), (Samples{250, 220, 15}));
}

TEST(PalettePath, WritesNothingWithoutRoomForTheEntriesOrWhenTheEffectRefuses) {
  const ImageHandle source = imageOf(row(R_IMG_PALETTED, {5})), destination = zeb::makeImage(R_IMG_PALETTED, 1, 1);
  EXPECT_EQ(invert(source.get(), nullptr, destination.get(), nullptr), 0);
  // An index can be as high as 255, so a palette of 255 entries is one too short.
  zeb::attachPalette(destination.get(), zeb::PaletteHandle(RIPCreatePalette(RIP_PALETTE_CUSTOM, 255)));
  EXPECT_EQ(invert(source.get(), nullptr, destination.get(), nullptr), 0);

  zeb::attachPalette(destination.get(), zeb::PaletteHandle(RIPCreatePalette(RIP_PALETTE_CUSTOM, 256)));
  // The palette has room now, so what is left to fail is the effect, which has no worker. Neither
  // the index 5 nor an entry may have been written.
  const Effect withoutWorkers(IMGCreateMapParams(IMG_EFFECT_NONE, R_IMG_RGB));
  EXPECT_EQ(IMGApply(0, nullptr, withoutWorkers.get(), source.get(), nullptr, nullptr, destination.get(), nullptr,
                     nullptr, nullptr, {}, 1),
            0);
  EXPECT_EQ(pictureOf(destination.get()).samples, Samples{0});
  EXPECT_EQ(entryOf(destination.get(), 5), (Samples{0, 0, 0}));
}

}  // namespace
}  // namespace test
