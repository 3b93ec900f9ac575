// Auto crop and deskew.

#include <cmath>
#include <numbers>

#include "examples/catalog/page.h"
#include "tests/support/picture.h"

namespace test {
namespace {

using Rule = std::function<bool(int x, int y)>;

ImageHandle atDpi(ImageHandle image, int dpi) {
  RIPSetHRes(image.get(), dpi * RIP_RESOLUTION_PER_DPI);
  RIPSetVRes(image.get(), dpi * RIP_RESOLUTION_PER_DPI);
  return image;
}

ImageHandle scanOf(int width, int height, int dpi, const Rule& isInked, int ink = 0, int paper = 255) {
  return atDpi(
      imageOf(computed(R_IMG_GRAY, width, height, [&](int x, int y, int) { return isInked(x, y) ? ink : paper; })),
      dpi);
}

Rule inside(const tagRECT& rect) {
  return [=](int x, int y) { return rect.contains(x, y); };
}

// Two thick lines that fill the rectangle but for the paper between them.
Rule linesIn(const tagRECT& rect) {
  return [=](int x, int y) { return rect.contains(x, y) && (y - rect.bottom) * 3 / rect.height() != 1; };
}

// The run's result, and the rectangle's left, top, right and bottom.
Samples crop(const ImageHandle& scan) {
  const tagRECT given{-1, -1, -1, -1};
  const Effect effect(IMGScanAutoCropPrep(RIPGetImageType(scan.get()), &given));
  EFFECT_DATA run = wholeRun(scan.get(), scan.get());
  const int result = IMGDoImageEx(&run, effect.get(), nullptr);
  const tagRECT& rect = static_cast<CROPPARAMS*>(effect->effectParams)->rect;
  return {result, rect.left, rect.top, rect.right, rect.bottom};
}

int skewOf(const ImageHandle& scan, int expectedResult = IMG_SCAN_FOUND) {
  int angle = 999;
  EXPECT_EQ(runEffect(IMGScanDeskewPrep(RIPGetImageType(scan.get()), &angle), scan.get(), scan.get()), expectedResult);
  return angle;
}

TEST(AutoCrop, FindsThePrintAndGivesItAMargin) {
  const auto twoBars = [](int x, int y) { return x > 40 && x < 80 && ((y >= 6 && y <= 9) || (y >= 90 && y <= 93)); };
  const struct {
    Rule print;
    Samples expected;
  } cases[] = {
      {linesIn({40, 69, 79, 20}), {1, 36, 26, 83, 83}},
      {[](int x, int y) { return x % 9 == 0 && y % 9 == 0; }, {0, 0, 0, 119, 99}},  // Only specks.
      {inside({2, 69, 17, 20}), {0, 0, 0, 119, 99}},                                // In the frame.
      {[](int x, int y) { return (x / 4 + y / 4) % 2 == 0; }, {1, 0, 0, 119, 99}},  // All over.
      {inside({40, 69, 79, 20}), {1, 0, 30, 119, 79}},                              // No column has paper.
      {inside({40, 9, 79, 6}), {1, 0, 90, 119, 99}},                                // Seen only from above.
      {twoBars, {1, 0, 0, 119, 99}},
  };
  for (const auto& c : cases) EXPECT_EQ(crop(scanOf(120, 100, 50, c.print)), c.expected) << "case " << &c - cases;
}

TEST(AutoCrop, AsksForDarkerPrintOnDarkerPaper) {
  // Paper, and the lightest print that counts on it.
  for (const auto& [paper, ink] : {std::pair{239, 189},
                                   {238, 169},
                                   {222, 157},
                                   {206, 109},
                                   {190, 93},
                                   {174, 77},
                                   {158, 74},
                                   {142, 69},
                                   {71, 61}}) {
    EXPECT_EQ(crop(scanOf(60, 40, 50, inside({30, 25, 45, 15}), ink, paper))[0], IMG_SCAN_FOUND) << paper;
    EXPECT_EQ(crop(scanOf(60, 40, 50, inside({30, 25, 45, 15}), ink + 1, paper))[0], IMG_OK) << paper;
  }
  EXPECT_EQ(crop(scanOf(60, 40, 50, inside({30, 25, 45, 15}), 0, 70))[0], IMG_OK);
}

TEST(AutoCrop, ScalesTheRectangleBackWithinTheImage) {
  EXPECT_EQ(crop(scanOf(720, 600, 300, linesIn({240, 419, 479, 120}))), (Samples{1, 216, 156, 498, 498}));
  EXPECT_EQ(crop(scanOf(2000, 60, 100, inside(RIP_EMPTY_RECT))), (Samples{0, 0, 0, 1999, 58}));
}

TEST(AutoCrop, SeesEveryImageTypeAsGray) {
  const ImageHandle gray = scanOf(120, 100, 50, linesIn({40, 69, 79, 20}));
  for (const unsigned type : {R_IMG_CMYK, R_IMG_LAB, R_IMG_RGB48, R_IMG_GRAY16, R_IMG_BW, R_IMG_MASK}) {
    const ImageHandle scan = atDpi(zeb::makeImage(type, 120, 100), 50);
    ASSERT_TRUE(RIPConvertImageToImage(nullptr, scan.get(), 0, 0, gray.get(), 0, 0, 120, 100));
    EXPECT_EQ(crop(scan), crop(gray)) << "type " << type;
  }

  // Yellow print is dark and blue print is light, unlike their luminances.
  for (const bool isYellow : {true, false}) {
    const Picture print = computed(R_IMG_RGB, 120, 100, [&](int x, int y, int plane) {
      return !inside({40, 69, 79, 20})(x, y) ? 255 : isYellow ? (plane == 0 ? 0 : 255) : (plane == 0 ? 255 : 100);
    });
    EXPECT_EQ(crop(atDpi(imageOf(print), 50))[0], isYellow ? IMG_SCAN_FOUND : IMG_OK);
  }
}

TEST(Measuring, GivesZerosForWhatCannotBeMeasured) {
  for (const auto& [side, dpi] : {std::pair{40, 0}, {40, -300}, {5, 300}}) {
    const ImageHandle scan = scanOf(side, side, dpi, inside(RIP_EMPTY_RECT));
    EXPECT_EQ(crop(scan), (Samples{IMG_OK, 0, 0, 0, 0}));
    EXPECT_EQ(skewOf(scan, IMG_OK), 0);
  }
  const ImageHandle withoutPalette = atDpi(zeb::makeImage(R_IMG_PALETTED, 40, 40), 50);
  EXPECT_EQ(crop(withoutPalette), (Samples{IMG_ERR_UNSUPPORTED, -1, -1, -1, -1}));
  EXPECT_EQ(skewOf(withoutPalette, IMG_ERR_UNSUPPORTED), 999);

  const ImageHandle blank = scanOf(150, 150, 50, inside(RIP_EMPTY_RECT));
  EXPECT_EQ(skewOf(blank), 0);
  EXPECT_EQ(runEffect(IMGScanDeskewPrep(R_IMG_GRAY, nullptr), blank.get(), blank.get()), IMG_ERR_UNSUPPORTED);
}

TEST(Measuring, ByNumberStoresTheFindingAndReportsItAsFailure) {
  const auto byNumber = [](int effect, void* params, const ImageHandle& scan) {
    return IMGDoEffect(effect, params, scan.get(), nullptr, nullptr, scan.get(), nullptr, nullptr, nullptr, {});
  };
  ScanAutoCropParams content;
  EXPECT_EQ(byNumber(IMG_EFFECT_SCAN_AUTO_CROP, &content, scanOf(120, 100, 50, linesIn({40, 69, 79, 20}))), 0);
  EXPECT_EQ(content.rect, (tagRECT{36, 26, 83, 83}));

  ScanDeskewParams skew;
  EXPECT_EQ(byNumber(IMG_EFFECT_SCAN_DESKEW, &skew, owned(catalog::paintPage({600, 600, 100, -6}))), 0);
  EXPECT_EQ(skew.angle, -6);
}

// Calls `isInked(along, up)` in the frame of something that is turned about the middle of a square scan.
Rule turned(int side, int degrees, const std::function<bool(double, double)>& isInked) {
  const double sine = std::sin(degrees * std::numbers::pi / 180), cosine = std::cos(degrees * std::numbers::pi / 180);
  return [=](int x, int y) {
    const double dx = x - side / 2.0, dy = y - side / 2.0;
    return isInked(dx * cosine + dy * sine, dy * cosine - dx * sine);
  };
}

TEST(Deskew, ReadsTheOutlineOfADarkOriginal) {
  // It is too light for black at the threshold for text, so only the corners can tell.
  const auto original = [](double along, double up) { return std::abs(along) < 170 && std::abs(up) < 170; };
  // The slope at each probe comes from the exact length of the edge; with one cut to whole pixels, most of the
  // angles from 2 to 31 degrees would come out 1 too small.
  for (const int degrees : {-30, -12, -5, -3, 3, 4, 5, 9, 20}) {
    EXPECT_EQ(skewOf(scanOf(540, 540, 50, turned(540, degrees, original), 140)), degrees);
  }
}

// Lines of print, with gaps.
bool lines(double along, double up) {
  return std::lround(up + 500) % 9 < 4 && std::lround(along + 500) * 7919 % 13 < 6;
}

TEST(Deskew, ReadsLinesOfTextOnASmallPageAndOnItsSide) {
  for (const int degrees : {-20, -3, 3, 11}) EXPECT_EQ(skewOf(scanOf(99, 99, 50, turned(99, degrees, lines))), degrees);
  EXPECT_NEAR(skewOf(scanOf(99, 99, 50, turned(99, -80, lines))), -80, 1);
  EXPECT_EQ(skewOf(scanOf(31, 120, 50, turned(31, 11, lines))), 0);  // Too narrow for a window.
}

// A page just short of two windows wide, so that its one window holds its left part and its mirror's holds its right
// part. Text that leans by different angles there gives the page one angle and the mirror the other, turned back:
// where they disagree by up to 4 degrees the difference is split (toward 0), and where by more, nothing is believed.
// Negative angles are taken as measured, not rounded up.
TEST(Deskew, SplitsTheDifferenceBetweenThePageAndItsMirror) {
  const auto twoParts = [](int left, int right) {
    const Rule leftLines = turned(96, left, lines), rightLines = turned(96, right, lines);
    return [=](int x, int y) { return x < 95 ? leftLines(x, y) : x > 95 && rightLines(x - 95, y); };
  };
  const struct { int left, right, angle; } cases[] = {{3, 1, 2}, {-3, -1, -2}, {3, -1, 1}, {4, -1, 0}, {-2, -5, -3}};
  for (const auto& [left, right, angle] : cases) {
    EXPECT_EQ(skewOf(scanOf(191, 96, 50, twoParts(left, right))), angle) << left << " and " << right;
  }
}

class DeskewOnALid : public testing::TestWithParam<int> {};

TEST_P(DeskewOnALid, MeasuresPagesOfText) {
  int exact = 0, close = 0;
  for (int degrees = -15; degrees <= 15; ++degrees) {
    const int angle =
        skewOf(owned(catalog::paintPage({1500, 1500, 300, 1.0 * degrees, GetParam(), 245, degrees + 15u})));
    exact += angle == degrees;
    close += std::abs(angle - degrees) <= 1;
  }
  EXPECT_GE(close, 30);
  EXPECT_GE(exact, 16);
}

INSTANTIATE_TEST_SUITE_P(WhiteAndDark, DeskewOnALid, testing::Values(255, 30));

}  // namespace
}  // namespace test
