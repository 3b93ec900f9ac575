/*
 * Tests how palettes are made and how images are converted to them. Palettes are read back as flat
 * lists of entries, and converted images mostly as the colours their indices name, so a test need
 * not know the order of an adaptive palette. The parameters carry a palette cache from one run to
 * the next, which is why most tests make fresh ones for each case.
 */
#include <numeric>

#include "tests/support/picture.h"

namespace test {
namespace {

using zeb::PaletteHandle;

// Owns the palette that a conversion leaves in paletteCache and destroys it at the end of the
// scope. Copying is off because two copies would destroy the same palette.
struct Params : IMG_CONVERTTOPALETTED_PARAMS {
  Params(int type, int count = 256) : IMG_CONVERTTOPALETTED_PARAMS{.colorCount = count, .paletteType = type} {}
  Params(const Params&) = delete;
  ~Params() { RIPDestroyPalette(paletteCache); }
};

Samples entriesOf(const __RPALETTE* palette) { return {palette->entries, palette->entries + 3 * palette->count}; }

// The image and palette handles are temporaries that last until the return value is built, so the
// entries are copied before the palette goes.
Samples paletteFor(const Picture& picture, Params& params) {
  return entriesOf(PaletteHandle(IMGGetPalette(imageOf(picture).get(), &params, {}, nullptr)).get());
}

int convert(Params& params, _RIMAGE* source, _RIMAGE* destination) {
  return runEffect(IMGConvertToPalettedPrep(RIPGetImageType(source), &params), source, destination);
}

// Looks each index up in the image's palette. Pictures with different indices compare equal here
// if they show the same colours.
Picture colorsOf(const _RIMAGE* paletted) {
  const Picture indices = pictureOf(paletted);
  return computed(R_IMG_RGB, indices.width, indices.height, [&](int x, int y, int plane) {
    return RIPGetPalette(paletted)->entries[3 * indices.at(x, y) + plane];
  });
}

// The ramp fills red, then green, then blue in steps of 3: index 86 gives 258, which is a full red
// and 3 of green. In the cube red runs fastest in steps of 51, so 36 + 12 is one step of blue and
// two of green. The reversed cube counts down from white.
TEST(GetPalette, MakesTheRampAndTheCubes) {
  struct Case {
    int type, count, index;
    Samples blueGreenRed;
  };
  const Case cases[] = {
      {IMG_PALETTE_BLACK_BODY, 256, 85, {0, 0, 255}},    {IMG_PALETTE_BLACK_BODY, 256, 86, {0, 3, 255}},
      {IMG_PALETTE_BLACK_BODY, 256, 171, {3, 255, 255}}, {IMG_PALETTE_CUBE, 216, 5, {0, 0, 255}},
      {IMG_PALETTE_CUBE, 216, 36 + 12, {51, 102, 0}},    {IMG_PALETTE_REVERSED_CUBE, 216, 1, {255, 255, 204}},
  };
  for (const Case& c : cases) {
    // These palettes have a fixed size, so the 2 asked for here must make no difference.
    Params params(c.type, 2);
    const Samples entries = paletteFor(noise(R_IMG_RGB, 2, 2), params);
    ASSERT_EQ(entries.size(), 3u * c.count);
    EXPECT_EQ(row(R_IMG_RGB, entries).pixel(c.index, 0), c.blueGreenRed) << &c - cases;
  }
}

TEST(GetPalette, TakesTheFixedOnesFromTheRasterLayerAndCannotBeCancelled) {
  const std::pair<int, int> cases[] = {{IMG_PALETTE_UNIFORM, RIP_PALETTE_UNIFORM},
                                       {IMG_PALETTE_BASIC, RIP_PALETTE_BASIC},
                                       {IMG_PALETTE_GRAYS, RIP_PALETTE_GRAYS},
                                       {IMG_PALETTE_SYSTEM, RIP_PALETTE_UNIFORM},
                                       {-1, RIP_PALETTE_UNIFORM}};
  for (const auto& [type, kind] : cases) {
    Params params(type);
    int reports = 0;
    // The callback answers false at each call, which asks to stop, yet the palette must still
    // arrive whole. An unknown type falls back to the uniform palette without a report.
    Progress progress(10, [&](uint32_t, uint32_t) { return ++reports < 0; });
    const PaletteHandle palette(IMGGetPalette(nullptr, &params, {}, &progress));
    EXPECT_EQ(entriesOf(palette.get()), entriesOf(PaletteHandle(RIPCreatePalette(kind, 0)).get()));
    EXPECT_EQ(reports, type < 0 ? 0 : 2);
  }
}

TEST(GetPalette, ReportsTheStepsOfEachKindOfPalette) {
  const std::pair<int, uint32_t> cases[] = {{IMG_PALETTE_ADAPTIVE, 1},
                                            {IMG_PALETTE_OPTIMIZED, 2},
                                            {IMG_PALETTE_BLACK_BODY, 3},
                                            {IMG_PALETTE_CUBE, 216},
                                            {IMG_PALETTE_REVERSED_CUBE, 216}};
  const ImageHandle image = imageOf(noise(R_IMG_RGB, 5, 5));
  for (const auto& [type, steps] : cases) {
    Params params(type, 16);
    std::vector<uint32_t> done;
    Progress progress(1000, [&, type = type, steps = steps](uint32_t count, uint32_t total) {
      EXPECT_EQ(total, steps) << type;
      done.push_back(count);
      return true;
    });
    const PaletteHandle palette(IMGGetPalette(image.get(), &params, {}, &progress));
    ASSERT_TRUE(palette) << type;
    // A report of 0 comes before the first step, so there is one call more than there are steps.
    std::vector<uint32_t> expected(steps + 1);
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(done, expected) << type;
  }
}

// With a single entry the palette is the mean of 0 and 200, or 100. A weight of 9 on 200 makes it
// (0 + 9 * 200) / 10 = 180, which must need both the optimized type and the flag.
TEST(GetPalette, FavorsAColorOnlyWhenOptimizedAndAsked) {
  const Picture picture = row(R_IMG_GRAY, {0, 200});
  for (const auto& [type, isAsked, level] :
       {std::tuple{IMG_PALETTE_OPTIMIZED, 1, 180}, {IMG_PALETTE_OPTIMIZED, 0, 100}, {IMG_PALETTE_ADAPTIVE, 1, 100}}) {
    Params params(type, 1);
    params.weights[0] = 9;
    params.useFirstWeight = isAsked;
    CLR_COLORSPEC::MakeGRAY(params.color, 200);
    EXPECT_EQ(paletteFor(picture, params), Samples(3, level));
  }
}

TEST(GetPalette, SmoothsACopyAtTheLevelOfTheColorCount) {
  const Picture picture = noise(R_IMG_RGB, 40, 30);
  Params plain(IMG_PALETTE_ADAPTIVE, 70), smoothing(IMG_PALETTE_ADAPTIVE, 70);
  smoothing.smoothing = 1;
  // The smoothing level is the colour count itself, so both must be 70 for the palettes to agree.
  SmoothParams level{70};
  EXPECT_EQ(paletteFor(picture, smoothing), paletteFor(applied(IMG_EFFECT_SMOOTH, &level, picture), plain));
  EXPECT_NE(paletteFor(picture, smoothing), paletteFor(picture, plain));
}

TEST(ConvertToPaletted, KeepsItsFirstPaletteAndGivesEachDestinationACopy) {
  const ImageHandle first = imageOf(row(R_IMG_GRAY, {10, 200})), second = imageOf(row(R_IMG_GRAY, {0, 255, 0}));
  const ImageHandle destination = zeb::makeImage(R_IMG_PALETTED, 2, 1);
  auto* params = static_cast<IMG_CONVERTTOPALETTED_PARAMS*>(IMGCreateEffectParams(IMG_EFFECT_CONVERT_TO_PALETTED));
  // The rectangles include their right and bottom edges, so {1, 0, 2, 0} takes the last two pixels
  // of the second image.
  const auto run = [&](_RIMAGE* source, const tagRECT& area) {
    return IMGDoEffect(IMG_EFFECT_CONVERT_TO_PALETTED, params, source, &area, nullptr, destination.get(), nullptr,
                       nullptr, nullptr, {});
  };
  params->colorCount = 2;
  params->paletteType = IMG_PALETTE_ADAPTIVE;
  EXPECT_TRUE(run(first.get(), {0, 0, 1, 0}));
  EXPECT_TRUE(run(second.get(), {1, 0, 2, 0}));
  // The parameters go before the result is read, so the destination's palette must not depend on
  // them. The second run's 255 and 0 come out as 200 and 10, the nearest entries of the first
  // run's palette.
  IMGDeleteEffectParams(IMG_EFFECT_CONVERT_TO_PALETTED, params);
  EXPECT_EQ(colorsOf(destination.get()).samples, (Samples{200, 200, 200, 10, 10, 10}));
}

TEST(ConvertToPaletted, HandsOnTheDitherMode) {
  const ImageHandle source = imageOf(noise(R_IMG_RGB, 30, 20));
  // Modes outside 0 to 4 act like mode 0.
  const std::pair<int, int> cases[] = {{0, 1}, {1, 3}, {2, 8}, {3, 7}, {4, 2}, {5, 1}, {-1, 1}};
  for (const auto& [mode, renderType] : cases) {
    Params params(IMG_PALETTE_BASIC);
    params.ditherMode = mode;
    const ImageHandle destination = zeb::makeImage(R_IMG_PALETTED, 30, 20);
    ASSERT_EQ(convert(params, source.get(), destination.get()), IMG_OK);
    // Taken before the direct conversion below writes into the same destination, which still has
    // the palette that the effect gave it.
    const Picture converted = pictureOf(destination.get());

    const zeb::RenderStateHandle state(RIPCreateRS(nullptr));
    RIPSetRenderType(state.get(), renderType);
    ASSERT_TRUE(RIPConvertImageToImage(state.get(), destination.get(), 0, 0, source.get(), 0, 0, 30, 20));
    EXPECT_TRUE(samePixels(converted, pictureOf(destination.get()))) << mode;
  }
}

// Writing to the destination replaces a palette that the source also uses, so the source's colours
// must be read through the old one. Both images start with the same indices, and 256 entries hold
// every colour that a byte index can name, so no colour may change.
TEST(ConvertToPaletted, ReadsAPalettedSourceThroughThePaletteThatItHad) {
  const ImageHandle image = imageOf(noise(R_IMG_PALETTED, 20, 20)), sharer = imageOf(noise(R_IMG_PALETTED, 20, 20));
  const Picture colors = colorsOf(image.get());
  RIPSetPalette(sharer.get(), RIPGetPalette(image.get()));
  Params params(IMG_PALETTE_ADAPTIVE);
  EXPECT_EQ(convert(params, sharer.get(), image.get()), IMG_OK);
  EXPECT_EQ(convert(params, sharer.get(), sharer.get()), IMG_OK);
  EXPECT_TRUE(samePixels(colorsOf(image.get()), colors));
  EXPECT_TRUE(samePixels(colorsOf(sharer.get()), colors));
}

TEST(ConvertToPaletted, ReportsWhatItCannotDo) {
  const ImageHandle gray = imageOf(noise(R_IMG_GRAY, 4, 4)), paletted = imageOf(noise(R_IMG_PALETTED, 4, 4));
  // A new paletted image has no palette yet, so as a source its indices name no colours.
  const ImageHandle paletteless = zeb::makeImage(R_IMG_PALETTED, 4, 4);
  const Picture before = colorsOf(paletted.get());
  Params good(IMG_PALETTE_CUBE), none(IMG_PALETTE_CUBE, 0), tooMany(IMG_PALETTE_CUBE, 257);
  EXPECT_EQ(convert(none, gray.get(), paletted.get()), IMG_ERR_MEMORY);
  EXPECT_EQ(convert(tooMany, gray.get(), paletted.get()), IMG_ERR_MEMORY);
  EXPECT_EQ(convert(good, paletted.get(), gray.get()), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(convert(good, paletteless.get(), paletted.get()), IMG_ERR_FAILED);
  EXPECT_TRUE(samePixels(colorsOf(paletted.get()), before));
}

}  // namespace
}  // namespace test
