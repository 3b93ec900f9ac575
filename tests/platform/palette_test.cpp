/*
 * Checks how palettes are made and how pictures are reduced to them. A palette is fixed, copied
 * from a row of colours or built for a picture; the conversion then gives a picture of indices,
 * which is looked up in the palette again to compare colours with the source. Exact results are
 * compared pixel by pixel, lossy ones by an error measure that can average over squares, so that a
 * dither is judged by its tone and not by its single pixels.
 */
#include <cmath>
#include <set>

#include "examples/catalog/scene.h"
#include "tests/support/picture.h"

namespace test {
namespace {

using zeb::PaletteHandle;

constexpr int kRenderTypes[] = {RIP_RENDER_NEAREST, RIP_RENDER_ORDERED, RIP_RENDER_FLOYD_STEINBERG, RIP_RENDER_STUCKI,
                                RIP_RENDER_JARVIS};

// The samples go into the entries unchanged, so the colours must form a single row of RGB, and the
// entries keep the picture's order, blue first.
PaletteHandle paletteOf(const Picture& colors) {
  PaletteHandle palette(RIPCreatePalette(RIP_PALETTE_CUSTOM, colors.width));
  std::ranges::copy(colors.samples, palette->entries);
  return palette;
}

// The handle is empty when the builder refuses its arguments, which some tests expect.
PaletteHandle paletteFor(const Picture& picture, int effort, int count) {
  return PaletteHandle(
      RIPGetWeighedPaletteRImage(imageOf(picture).get(), effort, count, 1, {}, 0, 0, 0, 0, nullptr, 0, {}));
}

Picture indicesFor(const Picture& picture, const __RPALETTE* palette, int renderType) {
  const ImageHandle out(
      RIPCreatePalettedImageEx(picture.width, picture.height, 0, 0, RIP_TILED, palette, nullptr, nullptr));
  const zeb::RenderStateHandle state(RIPCreateRS(nullptr));
  RIPSetRenderType(state.get(), renderType);
  EXPECT_TRUE(RIPConvertImageToImage(state.get(), out.get(), 0, 0, imageOf(picture).get(), 0, 0, picture.width,
                                     picture.height));
  return pictureOf(out.get());
}

Picture rendered(const Picture& picture, const PaletteHandle& palette, int renderType = RIP_RENDER_NEAREST) {
  const Picture indices = indicesFor(picture, palette.get(), renderType);
  return computedLike(picture, [&](int x, int y, int plane) { return palette->entries[3 * indices.at(x, y) + plane]; });
}

// The root of the mean squared difference between the two pictures' means over squares of `side` pixels.
double errorOf(const Picture& a, const Picture& b, int side = 1) {
  // Columns and rows that do not fill a whole square are left out.
  const int columns = a.width / side, rows = a.height / side;
  const Picture sums = computed(a.type, columns, rows, [&](int x, int y, int plane) {
    int sum = 0;
    for (int i = 0; i < side * side; ++i) {
      const int u = x * side + i % side, v = y * side + i / side;
      // The differences keep their sign, so a pixel that is too light makes up for one that is too
      // dark in the same square.
      sum += a.at(u, v, plane) - b.at(u, v, plane);
    }
    return sum;
  });
  double squares = 0;
  for (const double sum : sums.samples) squares += sum * sum;
  // The squares were taken of sums, so the root is divided by the pixels in a square: a constant
  // difference of 3 with side 8 gives sums of 192, and 192 / 64 = 3.
  return std::sqrt(squares / sums.samples.size()) / (side * side);
}

TEST(Palette, FixedOnesHoldDifferentColorsWithBlackAndWhite) {
  for (const auto& [kind, count] :
       {std::pair{RIP_PALETTE_GRAYS, 256}, {RIP_PALETTE_UNIFORM, 256}, {RIP_PALETTE_BASIC, 16}}) {
    const PaletteHandle palette(RIPCreatePalette(kind, 0));
    ASSERT_EQ(palette->count, count);
    std::set<Samples> colors;
    for (int i = 0; i < count; ++i) colors.emplace(&palette->entries[3 * i], &palette->entries[3 * i] + 3);
    // A repeated colour would make the set smaller than the palette.
    EXPECT_EQ(std::ssize(colors), count);
    EXPECT_TRUE(colors.contains({0, 0, 0}) && colors.contains({255, 255, 255}));
  }
  EXPECT_FALSE(RIPCreatePalette(0, 16));
  EXPECT_FALSE(RIPCreatePalette(RIP_PALETTE_CUSTOM, 257));
}

TEST(Palette, SearchFindsTheFirstNearestEntry) {
  const Picture colors = noise(R_IMG_RGB, 200, 50), scattered = noise(R_IMG_RGB, 256, 1, 2);
  // The crowded one has twins, and many colours that lie just between two entries.
  const Picture crowded =
      computed(R_IMG_RGB, 201, 1, [&](int x, int, int i) { return 120 + scattered.at(x, 0, i) % 6 * 2; });
  // The last palette has a single entry, so there every search must give 0.
  for (const Picture& entries : {scattered, crowded, noise(R_IMG_RGB, 1, 1)}) {
    const PaletteHandle palette = paletteOf(entries);
    const Picture expected = computed(R_IMG_PALETTED, colors.width, colors.height, [&](int x, int y, int) {
      Samples distances(entries.width);
      // Sample i belongs to entry i / 3 and plane i % 3, so i = 7 adds the green difference of
      // entry 2.
      for (int i = 0; i < 3 * entries.width; ++i) {
        const int difference = entries.samples[i] - colors.at(x, y, i % 3);
        distances[i / 3] += difference * difference;
      }
      // min_element gives the first of equal minima, so of two twins the lower index is expected.
      return static_cast<int>(std::ranges::min_element(distances) - distances.begin());
    });
    EXPECT_TRUE(samePixels(indicesFor(colors, palette.get(), RIP_RENDER_NEAREST), expected));
    EXPECT_TRUE(samePixels(computedLike(expected,
                                        [&](int x, int y, int) {
                                          // This call takes red first while the picture stores
                                          // blue first, hence the planes 2, 1, 0.
                                          return RIPGetNearestPalIndex(palette.get(), colors.at(x, y, 2),
                                                                       colors.at(x, y, 1), colors.at(x, y, 0));
                                        }),
                           expected));
  }
}

TEST(Palette, APictureOfFewColorsSurvivesExactly) {
  const Picture choice = noise(R_IMG_GRAY, 60, 60);
  // One value below 200 sets all three planes, 199 giving 199, 99 and 66, so there are at most 200
  // colours.
  const Picture picture =
      computed(R_IMG_RGB, 60, 60, [&](int x, int y, int i) { return choice.at(x, y) % 200 / (i + 1); });
  for (const int effort : {RIP_PALETTE_QUICK, RIP_PALETTE_REFINED}) {
    const PaletteHandle palette = paletteFor(picture, effort, 256);
    // The palette is no larger than the colours in use, though 256 were allowed.
    EXPECT_EQ(palette->count, 200);
    // An exact match leaves no error to spread, so the dithers must not change a pixel either.
    for (const int type : kRenderTypes) EXPECT_TRUE(samePixels(rendered(picture, palette, type), picture)) << type;
  }
  EXPECT_FALSE(paletteFor(picture, 2, 16));
  EXPECT_FALSE(paletteFor(picture, RIP_PALETTE_QUICK, 0));
}

TEST(Palette, MadeForAPhotographBeatsAFixedOneAndGainsByRefining) {
  // It has more colours than the builder tells apart.
  const Picture photo = pictureOf(catalog::paintScene(400, 300).get());
  for (const auto& [kind, count] : {std::pair{RIP_PALETTE_BASIC, 16}, {RIP_PALETTE_UNIFORM, 256}}) {
    // The palettes compared have the same number of entries, so the gain comes from the choice of
    // colours and not from their number.
    const double fixed = errorOf(rendered(photo, PaletteHandle(RIPCreatePalette(kind, 0))), photo);
    const double quick = errorOf(rendered(photo, paletteFor(photo, RIP_PALETTE_QUICK, count)), photo);
    const double refined = errorOf(rendered(photo, paletteFor(photo, RIP_PALETTE_REFINED, count)), photo);
    EXPECT_LT(quick, fixed / 2);
    EXPECT_LT(refined, quick);
  }
}

TEST(Palette, ErrorsThatCannotBeMadeUpDoNotBleed) {
  const PaletteHandle palette = paletteOf(row(R_IMG_RGB, {100, 100, 100, 130, 130, 130}));
  // The grey 150 is lighter than both entries, so each such pixel is 20 off with nothing to
  // balance it, while 100 is an entry itself.
  const Picture picture = computed(R_IMG_RGB, 40, 40, [](int, int y, int) { return y < 20 ? 150 : 100; });
  const Picture result = rendered(picture, palette, RIP_RENDER_JARVIS);
  // The Jarvis filter hands errors on by up to two rows, so rows 20 and 21 may still feel row 19.
  // By row 22 a pile of errors that was not held back would show as 130.
  for (int x = 0; x < 40; ++x) EXPECT_EQ(result.at(x, 22), 100);
}

TEST(Palette, EveryDitherIsItsOwnAndKeepsTheTones) {
  const Picture ramp =
      computed(R_IMG_RGB, 272, 64, [](int x, int y, int i) { return i == 1 ? 4 * y : x * (i + 2) / 5; });
  const PaletteHandle palette(RIPCreatePalette(RIP_PALETTE_UNIFORM, 0));
  std::set<Samples> results;
  for (const int type : kRenderTypes) {
    const Picture result = rendered(ramp, palette, type);
    // Both sides are truth values: a dither must stay below 3 over squares of 8 by 8, and plain
    // nearest matching must not, which shows that the limit tells them apart.
    EXPECT_EQ(errorOf(result, ramp, 8) < 3, type != RIP_RENDER_NEAREST) << type << ": " << errorOf(result, ramp, 8);
    results.insert(result.samples);
  }
  EXPECT_EQ(results.size(), std::size(kRenderTypes));
}

}  // namespace
}  // namespace test
