/*
 * Checks the ambient percentage computed for several lights, angles and image types, and that a
 * repeated call reports no change.
 */
#include <climits>

#include "tests/support/picture.h"

namespace test {
namespace {

constexpr CLR_COLORSPEC kWhite{CLR_RGB, {255, 255, 255}}, kGray{CLR_RGB, {128, 128, 128}}, kBlack{CLR_RGB},
    kRed{CLR_RGB, {255, 0, 0}};

TEST(AmbientBrightness, MakesUpWhatTheLightLeaves) {
  struct Case {
    CLR_COLORSPEC light, ambient;
    int angle, exponent, brightness, type, expected;
  };
  // The first row can be traced as 100 * (1 - 128/255 * sin 30 * 50/100) = 87.4, cut to 87. With
  // grey ambient light more than 100 would be needed, and the result stops there.
  const Case cases[] = {
      {kGray, kWhite, 30, 0, 50, R_IMG_RGB, 87},
      {kGray, kWhite, 30, 99, 50, R_IMG_RGB, 81},
      {kWhite, kWhite, 90, 100, 100, R_IMG_RGB, 0},
      {kGray, kBlack, 30, 0, 50, R_IMG_RGB, 0},
      {kGray, kGray, 30, 0, 50, R_IMG_RGB, 100},
      // Half of red's lightness is taken from 100: that is 1/2 in RGB, 76/255 as a grey and 136/255 in Lab.
      {kRed, kWhite, 30, 0, 100, R_IMG_CMYK, 75},
      {kRed, kWhite, 30, 0, 100, R_IMG_PALETTED, 75},
      {kRed, kWhite, 30, 0, 100, R_IMG_RGB48, 75},
      {kRed, kWhite, 30, 0, 100, R_IMG_MASK, 85},
      {kRed, kWhite, 30, 0, 100, R_IMG_GRAY16, 85},
      {kRed, kWhite, 30, 0, 100, R_IMG_LAB, 73},
      {kWhite, kGray, -90, 99, INT_MAX, R_IMG_RGB, 0},
      {kWhite, kWhite, 0, INT_MAX, 0, R_IMG_RGB, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    int percent = -1;
    // `percent` is kept between the two calls, so the second finds its result already stored and
    // must return 0.
    for (const int changed : {1, 0}) {
      EXPECT_EQ(
          IMGComputeAmbientBrightness(c.light, c.ambient, c.angle, c.exponent, c.brightness, &percent, c.type, {}),
          changed);
      EXPECT_EQ(percent, c.expected);
    }
  }
}

}  // namespace
}  // namespace test
