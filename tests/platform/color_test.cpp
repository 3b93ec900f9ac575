/*
 * Checks colour conversion by two routes, single colours through ConvertColorSpec and blocks of
 * pixels through ConvertPixels. The helpers build an RGB colour and convert it, and the tests
 * compare the channels with worked values or with the colour they began from. The last test takes
 * the single-colour route as the reference for the other, so an error shared by both shows only in
 * the tests with fixed numbers.
 */
#include <gtest/gtest.h>
#include <zebplatform/color.h>

#include <vector>

namespace {

using Numbers = std::vector<int>;

CLR_COLORSPEC rgb(int red, int green, int blue) {
  CLR_COLORSPEC color;
  CLR_COLORSPEC::MakeRGB(color, red, green, blue);
  return color;
}

// The colour is passed by value and serves as both source and destination, so the caller's copy
// stays as it was and the conversion has to work in place.
CLR_COLORSPEC as(int model, CLR_COLORSPEC color) {
  EXPECT_TRUE(WClrConvert::ConvertColorSpec(color, model, color, {}));
  return color;
}

TEST(Colors, ConvertByThePlainFormulas) {
  // sRGB blue is L* 32.3, a* 79.2, b* -107.9.
  const CLR_COLORSPEC lab = as(CLR_LAB, rgb(0, 0, 255));
  // Lightness is scaled to a byte, 32.3 * 255 / 100 = 82, and the byte form of b* is shifted by
  // 128, -108 + 128 = 20.
  EXPECT_EQ((Numbers{lab.GetLABL(), lab.GetLABa(), lab.GetLABb(), lab.GetLAB255b()}), (Numbers{82, 79, -108, 20}));

  const CLR_COLORSPEC olive = rgb(150, 200, 50), cmyk = as(CLR_CMYK255, olive);
  // Black is 255 - 200 = 55. The other inks are shares of the largest channel: cyan is (200 - 150)
  // * 255 / 200 = 63.75, rounded to 64.
  EXPECT_EQ((Numbers{cmyk.GetCyan255(), cmyk.GetMagenta255(), cmyk.GetYellow255(), cmyk.GetBlack255()}),
            (Numbers{64, 0, 191, 55}));
  const CLR_COLORSPEC hls = as(CLR_HLS, olive);
  EXPECT_EQ((Numbers{hls.GetHLSHue(), hls.GetHLSLightness(), hls.GetHLSSaturation()}), (Numbers{80, 125, 153}));
  EXPECT_EQ(as(CLR_RGB, hls), olive);

  CLR_COLORSPEC hsb, back;
  WClrConvert::ConvertRGBToHSB(hsb, olive);
  EXPECT_EQ((Numbers{hsb.GetHue(), hsb.GetSaturation(), hsb.GetBrightness()}), (Numbers{80, 191, 200}));
  WClrConvert::ConvertHSBToRGB(back, hsb);
  EXPECT_EQ(back, olive);
}

TEST(Colors, GreysSurviveEveryRoundTrip) {
  for (const int model :
       {CLR_CMYK, CLR_CMYK255, CLR_HSB, CLR_HLS, CLR_GRAY, CLR_LAB, CLR_LAB255, CLR_RGB48, CLR_GRAY16}) {
    for (int g = 0; g < 256; ++g) ASSERT_EQ(as(CLR_RGB, as(model, rgb(g, g, g))), rgb(g, g, g)) << model << ", " << g;
  }
}

TEST(Colors, AnIndexHasNoOtherExpression) {
  CLR_COLORSPEC color;
  CLR_COLORSPEC::MakeINDEX(color, 7);
  EXPECT_FALSE(WClrConvert::ConvertColorSpec(color, CLR_RGB, color, {}));
  // The failed conversion wrote to its own source, so the index is gone as well.
  EXPECT_EQ(color.GetType(), CLR_NONE);
}

TEST(ColorConverter, PadsRowsAndKeepsGreyPixelsNeutral) {
  const ColorSystem::ColorConverter converter({});
  uint8_t greys[256], lab[256 * 4] = {}, back[256];
  for (int g = 0; g < 256; ++g) greys[g] = static_cast<uint8_t>(g);
  // The picture is one pixel wide and 256 high. The destination stride of 0 pads the three Lab
  // bytes of a row to four, hence the 4 * g below.
  ASSERT_TRUE(converter.ConvertPixels(greys, CLR_GRAY, 1, lab, CLR_LAB, 0, 1, 256));
  ASSERT_TRUE(converter.ConvertPixels(lab, CLR_LAB, 4, back, CLR_GRAY, 1, 1, 256));
  for (int g = 0; g < 256; ++g) {
    EXPECT_TRUE(lab[4 * g + 1] == 128 && lab[4 * g + 2] == 128) << g;
    EXPECT_NEAR(back[g], g, 1);  // One byte of lightness cannot tell all greys apart.
  }
  EXPECT_FALSE(converter.ConvertPixels(greys, CLR_INDEX, 1, lab, CLR_LAB, 0, 1, 1));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kColorStep = 101;  // Every colour takes too long there. A prime step still meets every sample value.
#else
constexpr size_t kColorStep = 1;
#endif

// Rows of pixels take a faster road than single colours, which must come to the same bytes for every colour.
TEST(ColorConverter, RowsOfLabPixelsAreTheColorsOneByOne) {
  constexpr int kColors = 1 << 24;
  std::vector<uint8_t> rgbPixels(3 * size_t{kColors}), labPixels(3 * size_t{kColors}), back(3 * size_t{kColors});
  for (int c = 0; c < kColors; ++c) {
    for (int i = 0; i < 3; ++i) rgbPixels[3 * size_t(c) + i] = static_cast<uint8_t>(c >> (8 * i));
  }
  const ColorSystem::ColorConverter converter({});
  ASSERT_TRUE(converter.ConvertPixels(rgbPixels.data(), CLR_RGB, 3 << 12, labPixels.data(), CLR_LAB, 3 << 12, 1 << 12,
                                      1 << 12));
  // The same bytes are now read as Lab, which also covers triples that no RGB colour gives.
  ASSERT_TRUE(
      converter.ConvertPixels(rgbPixels.data(), CLR_LAB, 3 << 12, back.data(), CLR_RGB, 3 << 12, 1 << 12, 1 << 12));
  int wrong = 0;
  for (size_t c = 0; c < kColors && wrong < 10; c += kColorStep) {
    const uint8_t* pixel = &rgbPixels[3 * c];
    const CLR_COLORSPEC lab = as(CLR_LAB, rgb(pixel[2], pixel[1], pixel[0]));
    const uint8_t* fromRgb = &labPixels[3 * c];
    if (Numbers{fromRgb[0], fromRgb[1], fromRgb[2]} != Numbers{lab.GetLAB255L(), lab.GetLAB255a(), lab.GetLAB255b()}) {
      ADD_FAILURE() << "RGB " << c << " as Lab";
      ++wrong;
    }
    CLR_COLORSPEC asLab;
    // The bytes of a* and b* are stored with 128 added, so byte 0 means -128 and byte 255 means
    // 127.
    CLR_COLORSPEC::MakeLAB(asLab, pixel[0], static_cast<int8_t>(pixel[1] - 128), static_cast<int8_t>(pixel[2] - 128));
    const CLR_COLORSPEC color = as(CLR_RGB, asLab);
    const uint8_t* fromLab = &back[3 * c];
    if (Numbers{fromLab[2], fromLab[1], fromLab[0]} != Numbers{color.GetRed(), color.GetGreen(), color.GetBlue()}) {
      ADD_FAILURE() << "Lab " << c << " as RGB";
      ++wrong;
    }
  }
}

}  // namespace
