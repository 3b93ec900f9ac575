/*
 * Holds the moire removal effect to a model built from separate steps: a low-pass filter, a chain
 * of smooth stretches, sometimes a sharpening, and a last nearest-neighbour stretch that leaves
 * out the first column. The match must be exact, so the model has to keep the order of the steps
 * and the rounding of each size. Further tests cover a partial source region, the source's
 * resolution, very wide pictures and cancellation.
 */
#include <climits>

#include "tests/support/picture.h"

namespace test {
namespace {

// A sharpening of 0 is a step that runs, as in the first case, so a step left out needs another
// value.
constexpr int kNone = -1, kLarge = IMG_MOIRE_LOW_PASS_5X5, kSmall = IMG_MOIRE_LOW_PASS_3X3;

// The columns from `left` on, at another size.
Picture stretched(const Picture& picture, int left, int width, int height, int mode) {
  const ImageHandle from = imageOf(picture), to = zeb::makeImage(picture.type, width, height);
  const zeb::RenderStateHandle state(RIPCreateRS(nullptr));
  RIPSetStretchMode(state.get(), mode);
  EXPECT_TRUE(RIPStretchBlitInContext(state.get(), to.get(), 0, 0, width, height, nullptr, from.get(), left, 0,
                                      picture.width - left, picture.height, nullptr, RIP_ROP_COPY));
  return pictureOf(to.get());
}

// A white picture with `inset` at (left, bottom).
Picture onWhite(const Picture& model, const Picture& inset, int left, int bottom) {
  // Only the type and size of `model` count. A negative `left` or `bottom` crops the inset, and
  // whatever reaches past the model is cut off.
  return computedLike(model, [&](int x, int y, int plane) {
    return inset.rect().contains(x - left, y - bottom) ? inset.at(x - left, y - bottom, plane) : 255;
  });
}

TEST(RemoveMoire, FiltersAndResamplesByMethodAndLevel) {
  const struct {
    int method, level, lowPass;
    Samples dpis;  // From the input resolution on.
    int outputDpi;
    int sharpening = kNone;
  } cases[] = {
      {1, -4, kSmall, {600, 300}, 300, 0},        {1, 6, kSmall, {300}, 300},
      {1, 7, kNone, {600, 450, 300}, 300},        {1, 7, kNone, {300, 330, 300}, 300},
      {1, 8, kNone, {400, 367, 334, 300}, 300},   {1, 9, kSmall, {200, 250, 300}, 300},
      {1, 10, kSmall, {600, 500, 400, 300}, 300}, {1, 12, kSmall, {600}, 300},
      {0, 5, kLarge, {600, 300}, 300, 5},         {0, 6, kLarge, {301}, 300},
      {0, 7, kLarge, {600, 450, 300}, 300},       {2, 8, kLarge, {600, 500, 400, 300}, 300},
      {0, 9, kSmall, {300, 330, 300}, 300},       {0, 9, kSmall, {600, 300}, 300},
      {0, INT_MAX, kSmall, {600, 450, 300}, 300},
  };
  const Picture source = noise(R_IMG_RGB, 270, 41);
  for (const auto& c : cases) {
    Picture result = c.lowPass == kNone ? source : applied(IMGScanMoirePrep(R_IMG_RGB, c.lowPass, 0), source);
    for (size_t i = 1; i < c.dpis.size(); ++i) {
      const int from = c.dpis[i - 1], to = c.dpis[i];
      // Each step truncates the size left by the one before: for 400, 367, 334, 300 the width runs
      // 270, 247, 224, 201, where a single step would give 202.
      result = stretched(result, 0, result.width * to / from, result.height * to / from, RIP_STRETCH_SMOOTH);
    }
    if (c.sharpening != kNone) result = applied(IMGScanMoirePrep(R_IMG_RGB, IMG_MOIRE_BY_AMOUNT, c.sharpening), result);
    const double ratio = 1.0 * c.outputDpi / c.dpis[0];
    // The final size comes from the source, not from the truncated chain. From 600 to 300 dpi the
    // 135 columns start at 67. From 200 to 300 the size is 405 by 61, larger than the source, so
    // the offsets stop at 0 and the right and top are cropped.
    const int width = static_cast<int>(ratio * source.width), height = static_cast<int>(ratio * source.height);
    const Picture expected =
        onWhite(source, stretched(result, 1, width, height, RIP_STRETCH_NEAREST),
                std::max(0, (source.width - width) / 2), std::max(0, (source.height - height) / 2));

    IMGMAPPARAMS* effect = IMGRemoveMoirePrep(R_IMG_RGB, c.method, c.level, c.outputDpi, c.dpis[0]);
    EXPECT_TRUE(samePixels(applied(effect, source), expected)) << "case " << &c - cases;
  }
}

TEST(RemoveMoire, TakesTheRegionOfASourceThatIsNotWhole) {
  const Picture source = noise(R_IMG_GRAY, 60, 50);
  const tagRECT region = tagRECT::at(12, 9, 30, 20);
  const Picture part = computed(R_IMG_GRAY, 30, 20, [&](int x, int y, int) { return source.at(x + 12, y + 9); });
  // Without the first column 29 are left; they are stretched to 31, and dropping the first of
  // those gives the region's 30 again.
  const Picture wider =
      stretched(applied(IMGScanMoirePrep(R_IMG_GRAY, kLarge, 0), part), 1, 31, 20, RIP_STRETCH_NEAREST);
  const Picture result = computedLike(part, [&](int x, int y, int) { return wider.at(x + 1, y); });

  // A destination larger than the region, one inside it, and one that reaches beyond the result.
  for (const tagRECT area : {tagRECT::at(5, 4, 45, 40), tagRECT::at(15, 11, 10, 8), tagRECT::at(35, 2, 20, 15)}) {
    const Picture blank = flat(R_IMG_GRAY, area.width(), area.height(), {7});
    const ImageHandle from = imageOf(source), to = imageOf(blank);
    const Effect effect(IMGRemoveMoirePrep(R_IMG_GRAY, IMG_REMOVE_MOIRE_STRONG, 6, 300, 300));
    EFFECT_DATA run = wholeRun(from.get(), to.get());
    run.srcRect = area;
    run.srcBounds = run.srcRegion = region;
    EXPECT_EQ(IMGDoImageEx(&run, effect.get(), nullptr), IMG_OK);
    // Both rectangles are in source coordinates, so their difference places the result: (7, 5),
    // (-3, -2) and (-23, 7) for the three areas. Around it white is expected, not the 7 that was
    // there.
    const Picture expected = onWhite(blank, result, region.left - area.left, region.bottom - area.bottom);
    EXPECT_TRUE(samePixels(pictureOf(to.get()), expected)) << "area at " << area.left;
  }
}

TEST(RemoveMoire, SetsTheSourcesResolutionUnlessItRefuses) {
  const struct {
    unsigned outputDpi, inputDpi;
    int result, sourceDpi;
  } cases[] = {
      {150, 302, IMG_OK, 300},
      {150, 303, IMG_OK, 303},
      {1, 600, 1, 600},                // No pixel is left.
      {30, 600, IMG_ERR_MEMORY, 600},  // Only the column that is dropped.
      {0, 600, IMG_ERR_UNSUPPORTED, 300},
      {600, 0, IMG_ERR_UNSUPPORTED, 300},
      {300, UINT_MAX, IMG_ERR_UNSUPPORTED, 300},
      {40000, 2, IMG_ERR_UNSUPPORTED, 300},
  };
  const Picture picture = noise(R_IMG_GRAY, 20, 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    const ImageHandle image = imageOf(picture);
    EXPECT_EQ(runEffect(IMGRemoveMoirePrep(R_IMG_GRAY, 0, 5, c.outputDpi, c.inputDpi), image.get(), image.get()),
              c.result);
    // The image starts at 300 dpi, so 300 after an unsupported request means untouched, while 302
    // has become 300 and 303 is kept as given.
    EXPECT_EQ(RIPGetHRes(image.get()), c.sourceDpi * RIP_RESOLUTION_PER_DPI);
    EXPECT_EQ(RIPGetVRes(image.get()), c.sourceDpi * RIP_RESOLUTION_PER_DPI);
    EXPECT_EQ(bool(samePixels(pictureOf(image.get()), picture)), c.result != IMG_OK);
  }
}

TEST(RemoveMoire, SizesAVeryWidePictureWithoutOverflow) {
  // 70000 columns times 40000 dpi is 2,800,000,000, more than a 32-bit int holds.
  const Picture result = applied(IMGRemoveMoirePrep(R_IMG_GRAY, 1, 7, 40000, 40000), flat(R_IMG_GRAY, 70000, 2, {90}));
  EXPECT_TRUE(samePixels(result, flat(R_IMG_GRAY, 70000, 2, {90})));
}

TEST(RemoveMoire, LeavesTheDestinationAloneWhenCancelledInItsLastFilter) {
  const Picture picture = noise(R_IMG_GRAY, 40, 40);
  const ImageHandle image = imageOf(picture);
  // Returning false cancels, here from three quarters on: with a total of 20, 14 goes on (56 < 60)
  // and 15 stops.
  Progress progress(20, [](uint32_t done, uint32_t total) { return 4 * done < 3 * total; });
  // Source and destination are one image, so a result written too early would show in the pixels
  // compared below.
  EXPECT_EQ(runEffect(IMGRemoveMoirePrep(R_IMG_GRAY, 0, 5, 300, 600), image.get(), image.get(), &progress),
            IMG_CANCELLED);
  EXPECT_TRUE(samePixels(pictureOf(image.get()), picture));
}

}  // namespace
}  // namespace test
