/*
 * Tests the replacement of one colour by another, and the mask that shows how strongly each pixel
 * matches. With a tolerance above zero, pixels match by hue, and slow integer models of the weight
 * and the recolouring give the expected result. With a tolerance of zero a pixel must equal the
 * colour in the image's own model, and a paletted image has its entries changed rather than its
 * pixels. The remaining tests cover placement, refusals and their error codes.
 */
#include <climits>

#include "tests/tone/color_samples.h"

namespace test {
namespace {

constexpr CLR_COLORSPEC kCrimson{CLR_RGB, {200, 40, 50}}, kSky{CLR_RGB, {150, 190, 220}};

// In the plane order of RGB pictures, so that the result can be compared with a pixel.
Samples bgrOf(const CLR_COLORSPEC& color) { return {color.GetBlue(), color.GetGreen(), color.GetRed()}; }

// Hue is a circle of 6144 units, so the longest way apart is 3072, scaled here to 16384. The
// tolerance is a squared percentage: 50 gives 4096, a quarter of that range. The weight falls from
// 256 at the same hue to 64 at the limit and then drops to 0. The tolerance must be at least 1,
// since the falloff divides by it.
int slowWeight(const Samples& bgr, const ReplaceColorsParams& p) {
  const FixedHls c = fixedHlsOf(bgr);
  const int apart = std::abs(c.hue - fixedHlsOf(bgrOf(p.from)).hue);
  const int distance = std::min(apart, 6144 - apart) * 16384 / 3072;
  const int tolerance = (p.tolerance * p.tolerance * 16384 + 5000) / 10000;
  return distance > tolerance || (p.skipNeutral && c.saturation == 0) ? 0 : 256 - distance * 192 / tolerance;
}

// Takes the new hue outright but moves lightness and saturation in proportion, so that shading
// survives.
Samples slowRecolor(const Samples& bgr, const ReplaceColorsParams& p) {
  const FixedHls c = fixedHlsOf(bgr), from = fixedHlsOf(bgrOf(p.from)), to = fixedHlsOf(bgrOf(p.to));
  // Levels run from 0 to 1024, and step is the part, in 256ths, of the way to the top or to 0.
  // From 512 to 768 the step is 128: 512 becomes 768, 0 becomes 512 and 1024 stays. From 512 to
  // 256 it is -128, which halves each level. A start of 0 takes the upward divisor, as the
  // downward one would be zero.
  const auto moved = [](int level, int start, int end) {
    const int step = (end - start) * 256 / (end <= start && start != 0 ? start : 1024 - start);
    return step >= 0 ? level + (((1024 - level) * step + 128) >> 8) : ((step + 256) * level + 128) >> 8;
  };
  return pixelOf(
      {to.hue, moved(c.lightness, from.lightness, to.lightness), moved(c.saturation, from.saturation, to.saturation)});
}

TEST(ReplaceColors, MatchesByHueInEveryModel) {
  ReplaceColorsParams settings[] = {{kCrimson, kSky, 0, 0, 50},
                                    {kSky, kCrimson, 1, 0, 100},
                                    {kCrimson, kSky, 1, 1, 33},
                                    {kCrimson, kSky, 0, 1, 20},
                                    {{CLR_RGB}, kSky, 0, 0, 1}};
  for (const unsigned type : {R_IMG_RGB, R_IMG_CMYK, R_IMG_LAB, R_IMG_GRAY}) {
    const Picture in = type == R_IMG_RGB ? manyColors(type) : noise(type, 259, 3);
    for (ReplaceColorsParams& p : settings) {
      const auto rule = [&](const Samples& pixel) {
        const Samples bgr = converted(pixel, type, R_IMG_RGB);
        const bool matches = slowWeight(bgr, p) > 0;
        // A direct replacement leaves other pixels untouched. Otherwise each pixel goes through
        // RGB and back, matching or not, so CMYK and Lab pixels may change by rounding alone.
        if (p.direct) return matches ? converted(bgrOf(p.to), R_IMG_RGB, type) : pixel;
        return converted(matches ? slowRecolor(bgr, p) : bgr, R_IMG_RGB, type);
      };
      EXPECT_TRUE(samePixels(applied(IMG_EFFECT_REPLACE_COLORS, &p, in), mapped(in, rule))) << "type " << type;
    }
  }
}

TEST(ReplaceColors, CopiesWhatDoesNotMatchToAnotherPlace) {
  const Picture in = noise(R_IMG_CMYK, 270, 110);
  for (const int direct : {0, 1}) {
    const auto prepare = [&] { return IMGReplaceColorsPrep(in.type, kCrimson, kSky, 50, 0, direct, {}); };
    const Picture whole = applied(prepare(), in);
    const ImageHandle source = imageOf(in), destination = zeb::makeImage(in.type, 280, 120);
    EFFECT_DATA run = wholeRun(source.get(), destination.get());
    // The source starts at (3, 2) and lands at (12, 6), so a mix-up of the two origins shows. The
    // rest of the destination must keep its zeros.
    run.srcRect = tagRECT::at(3, 2, 260, 105);
    run.dstRect = RIPOffsetRRect(run.srcRect, 9, 4);
    ASSERT_EQ(IMGDoImageEx(&run, Effect(prepare()).get(), nullptr), IMG_OK);
    EXPECT_TRUE(samePixels(pictureOf(destination.get()), computed(in.type, 280, 120, [&](int x, int y, int plane) {
                             return run.dstRect.contains(x, y) ? whole.at(x - 9, y - 4, plane) : 0;
                           })));
  }
}

// A colour is neutral if its RGB channels are equal, if its only ink is black, or if both its Lab
// colour planes are 128; grey and mask samples are neutral at any level. Skipping neutrals must
// then leave even an exact match alone.
TEST(ReplaceColors, MatchesExactlyInTheImagesOwnModel) {
  struct Case {
    unsigned type;
    Samples from;
    bool isNeutral;
  };
  const Case cases[] = {
      {R_IMG_RGB, {7, 7, 8}, false},     {R_IMG_RGB, {7, 7, 7}, true},   {R_IMG_CMYK, {9, 9, 9, 200}, false},
      {R_IMG_CMYK, {0, 0, 0, 80}, true}, {R_IMG_LAB, {90, 0, 0}, false}, {R_IMG_LAB, {90, 128, 128}, true},
      {R_IMG_GRAY, {33}, true},          {R_IMG_MASK, {33}, true}};
  for (const Case& c : cases) {
    // The colour itself, and then one level off in each channel.
    const Picture in = computed(c.type, 5, 1, [&](int x, int, int plane) { return c.from[plane] + (x == plane + 1); });
    CLR_COLORSPEC from;
    RIPSetColorSpecFromPixelEx(from, std::vector<uint8_t>(c.from.begin(), c.from.end()).data(), c.type);
    for (const int skipNeutral : {0, 1}) {
      // With a tolerance of 0 the match gets the new colour itself although direct is off, and the
      // other pixels do not pass through RGB.
      const auto rule = [&](const Samples& pixel) {
        return pixel == c.from && !(skipNeutral && c.isNeutral) ? converted(bgrOf(kSky), R_IMG_RGB, c.type) : pixel;
      };
      EXPECT_TRUE(
          samePixels(applied(IMGReplaceColorsPrep(c.type, from, kSky, 0, skipNeutral, 0, {}), in), mapped(in, rule)))
          << "case " << &c - cases;
    }
  }
}

ImageHandle palettedImage(const Samples& indices, const Samples& entries) {
  ImageHandle image = imageOf(row(R_IMG_PALETTED, indices));
  __RPALETTE& palette = *RIPGetPalette(image.get());
  // Assigning the whole struct also zeroes the entries past the new count, which the test of the
  // shorter palette reads back.
  palette = {.count = static_cast<int16_t>(entries.size() / 3)};
  std::ranges::copy(entries, palette.entries);
  return image;
}

Samples entriesOf(const ImageHandle& image, int count) {
  const uint8_t* entries = RIPGetPalette(image.get())->entries;
  return {entries, entries + 3 * count};
}

// Entry 2 repeats the black of entry 0, so both match and become entry 1's colour. Entries that
// don't match keep the destination's own 9s, even though the indices are copied. The shorter
// palette has no entry 2, so the zeros past its end must stay.
TEST(ReplaceColors, ChangesTheMatchingEntriesThatBothPalettesHave) {
  const ImageHandle source = palettedImage({2, 0, 1}, {0, 0, 0, 5, 6, 7, 0, 0, 0});
  const auto run = [&](const ImageHandle& destination, uint16_t index, int tolerance) {
    return runEffect(IMGReplaceColorsPrep(R_IMG_PALETTED, {CLR_INDEX, {index}}, {CLR_INDEX, {1}}, tolerance, 0, 1, {}),
                     source.get(), destination.get());
  };
  const ImageHandle longer = palettedImage({0, 0, 0}, Samples(12, 9)),
                    shorter = palettedImage({0, 0, 0}, Samples(6, 9));
  EXPECT_EQ(run(longer, 0, 10), IMG_ERR_UNSUPPORTED);
  // The index counts in the source's palette: 3 is past its end, though the destination has such
  // an entry.
  EXPECT_EQ(run(longer, 3, 0), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(run(longer, 0, 0), IMG_OK);
  EXPECT_EQ(pictureOf(longer.get()).samples, (Samples{2, 0, 1}));
  EXPECT_EQ(entriesOf(longer, 4), (Samples{5, 6, 7, 9, 9, 9, 5, 6, 7, 9, 9, 9}));
  EXPECT_EQ(run(shorter, 0, 0), IMG_OK);
  EXPECT_EQ(entriesOf(shorter, 3), (Samples{5, 6, 7, 9, 9, 9, 0, 0, 0}));
}

TEST(ReplaceColors, RefusesWhatItCannotDo) {
  EXPECT_EQ(IMGReplaceColorsPrep(R_IMG_RGB, kCrimson, kSky, 101, 0, 0, {}), nullptr);
  EXPECT_EQ(IMGReplaceColorsPrep(R_IMG_RGB, kCrimson, kSky, -1, 0, 0, {}), nullptr);
  EXPECT_EQ(IMGReplaceColorsPrep(R_IMG_RGB, kCrimson, {}, 0, 0, 0, {}), nullptr);
  EXPECT_EQ(IMGReplaceColorsPrep(R_IMG_RGB48, kCrimson, kSky, 0, 0, 0, {}), nullptr);

  const ImageHandle rgb = zeb::makeImage(R_IMG_RGB, 1, 1), wide = zeb::makeImage(R_IMG_RGB48, 1, 1);
  // The preparation accepts an index as the colour; it is refused when the effect meets an RGB
  // image.
  EXPECT_EQ(runEffect(IMGReplaceColorsPrep(R_IMG_RGB, {CLR_INDEX}, kSky, 0, 0, 0, {}), rgb.get(), rgb.get()),
            IMG_ERR_UNSUPPORTED);
  // By number, a palette is changed as RGB pixels, which an index does not name.
  ReplaceColorsParams byIndex{.from = {CLR_INDEX, {0}}, .to = {CLR_INDEX, {1}}, .tolerance = 0};
  const ImageHandle paletted = palettedImage({2, 0, 1}, {0, 0, 0, 5, 6, 7, 0, 0, 0});
  EXPECT_EQ(IMGDoEffect(IMG_EFFECT_REPLACE_COLORS, &byIndex, paletted.get(), nullptr, nullptr, paletted.get(), nullptr,
                        nullptr, nullptr, {}),
            0);
  IMGMAPPARAMS* retyped = IMGReplaceColorsPrep(R_IMG_RGB, kCrimson, kSky, 0, 0, 0, {});
  // The preparation refuses this type, as above, so changing it afterwards is the way to reach the
  // run's own check.
  retyped->imageType = R_IMG_RGB48;
  EXPECT_EQ(runEffect(retyped, wide.get(), wide.get()), IMG_ERR_IMAGE_TYPE);
}

// What only the run's images show is refused before the picture is shared out, so the code is the same on any number
// of processors and the picture is left as it was.
TEST(ReplaceColors, RefusesWithItsOwnCodeOnAnyProcessorCount) {
  for (const int count : {1, 3}) {
    const CpuCount cpus(count);
    const Picture rgb = noise(R_IMG_RGB, 600, 300), wide = noise(R_IMG_RGB48, 600, 300);
    const ImageHandle rgbImage = imageOf(rgb), wideImage = imageOf(wide);
    EXPECT_EQ(
        runEffect(IMGReplaceColorsPrep(R_IMG_RGB, {CLR_INDEX}, kSky, 0, 0, 0, {}), rgbImage.get(), rgbImage.get()),
        IMG_ERR_UNSUPPORTED);
    IMGMAPPARAMS* retyped = IMGReplaceColorsPrep(R_IMG_RGB, kCrimson, kSky, 0, 0, 0, {});
    retyped->imageType = R_IMG_RGB48;
    EXPECT_EQ(runEffect(retyped, wideImage.get(), wideImage.get()), IMG_ERR_IMAGE_TYPE);
    EXPECT_TRUE(samePixels(pictureOf(rgbImage.get()), rgb));
    EXPECT_TRUE(samePixels(pictureOf(wideImage.get()), wide));
  }
}

TEST(ReplaceColorsMask, ShowsTheWeightsTimesTheAlpha) {
  const ReplaceColorsParams p{.from = kCrimson, .skipNeutral = 1, .tolerance = 70};
  const Picture alpha = noise(R_IMG_MASK, 200, 9, 2);
  // The area's corner (10, 1) goes to (-4, 3) in the mask, so mask pixel (0, 3) shows source pixel
  // (14, 1). The area is cut off on the left and at the bottom, and mask pixels outside it keep
  // their 7.
  const tagRECT area = tagRECT::at(10, 1, 280, 12);
  const tagPOINT origin{-4, 3};
  for (const unsigned type : {R_IMG_RGB, R_IMG_CMYK}) {
    const Picture in = manyColors(type);
    const bool hasAlpha = type == R_IMG_CMYK;
    const ImageHandle source = hasAlpha ? imageOf(in, alpha, 70, 2) : imageOf(in);
    const ImageHandle mask = imageOf(flat(R_IMG_MASK, 290, 10, {7}));
    ASSERT_EQ(IMGReplaceColorsDrawMask(mask.get(), &origin, source.get(), &area, p.from, p.tolerance, 1, {}), IMG_OK);
    const auto expected = [&](int maskX, int maskY, int) {
      const int x = maskX + 14, y = maskY - 2;
      if (!area.contains(x, y)) return 7;
      // The alpha channel covers 200 x 9 pixels from (70, 2), and beyond it a pixel counts as
      // transparent.
      const int opacity = !hasAlpha ? 255 : alpha.rect().contains(x - 70, y - 2) ? alpha.at(x - 70, y - 2) : 0;
      // An exact hue weighs 256, one more than a mask sample can hold, hence the cap. A weight of
      // 64 at opacity 128 gives (8192 + 127) / 255 = 32.
      return (std::min(slowWeight(converted(in.pixel(x, y), type, R_IMG_RGB), p), 255) * opacity + 127) / 255;
    };
    EXPECT_TRUE(samePixels(pictureOf(mask.get()), computed(R_IMG_MASK, 290, 10, expected)));
  }
}

TEST(ReplaceColorsMask, MatchesExactlyThroughAPaletteAndOverItself) {
  const auto draw = [](const ImageHandle& mask, tagPOINT origin, const ImageHandle& source, CLR_COLORSPEC color) {
    const tagRECT area = tagRECT::at(0, 0, 3, 1);
    return IMGReplaceColorsDrawMask(mask.get(), &origin, source.get(), &area, color, 0, 0, {});
  };
  const ImageHandle paletted = palettedImage({1, 0, 1}, {0, 0, 0, 50, 40, 200}),
                    mask = zeb::makeImage(R_IMG_MASK, 3, 1);
  EXPECT_EQ(draw(mask, {0, 0}, paletted, kCrimson), IMG_OK);
  EXPECT_EQ(pictureOf(mask.get()).samples, (Samples{255, 0, 255}));
  // Drawn from itself one pixel to the right, the mask turns 255, 0 into 0, 255 at pixels 1 and 2,
  // which is what they held. The far origin on the next line must draw nothing and still succeed.
  EXPECT_EQ(draw(mask, {1, 0}, mask, {CLR_GRAY}), IMG_OK);
  EXPECT_EQ(draw(mask, {INT_MAX, INT_MIN}, mask, {CLR_GRAY}), IMG_OK);
  EXPECT_EQ(draw(mask, {0, 0}, paletted, {}), IMG_ERR_UNSUPPORTED);
  // The source is 2 pixels wide and the area 3, and an area must lie within its source.
  EXPECT_EQ(draw(mask, {0, 0}, zeb::makeImage(R_IMG_RGB, 2, 1), kSky), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(draw(zeb::makeImage(R_IMG_RGB, 3, 1), {0, 0}, paletted, kSky), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(pictureOf(mask.get()).samples, (Samples{255, 0, 255}));
}

}  // namespace
}  // namespace test
