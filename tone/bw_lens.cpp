// The black-and-white lens: a grey for each colour, lighter or darker by its hue.
//
// Asking the colour layer for every pixel's HSB would cost many times the rest, so its formula is repeated here in a
// form that vectorises, and a test holds the two together. The way back has only 256 cases, which the Prep asks for.

#include <zebplatform/support/vector_paths.h>

#include <cmath>

#include "arithmetic/hls.h"
#include "tone/bw_lens_opencl.h"
#include "tone/bw_lens_params.h"
#include "tone/lens.h"
#include "tone/pixel_batch.h"

namespace zeb {
namespace {

constexpr int kDegrees = 360;

struct Tables {
  std::array<double, kDegrees> percentOfHue;
  std::array<uint32_t, 256> shadeOfBrightness;  // Blue in the lowest byte.
};

// Blends the percentages of the two primaries around the hue. Hue 75 lies a quarter of the way
// from entry 1 to entry 2, so 60 and 40 there give 45 + 10 = 55. From 300 on, the end wraps round
// to entry 0. The hue must be 0 to 359, as 360 would read past the six entries.
double percentOfHue(int hue, const BWLensParams& lens) {
  const int sextant = hue / 60;
  const double start = lens.huePercent[sextant], end = lens.huePercent[(sextant + 1) % 6];
  const double startShare = (60.0 - hue % 60) / 60 * 100;
  return (100 - startShare) * (end / 100) + startShare * start / 100;
}

uint32_t shadeOf(uint8_t brightness, const BWLensParams& lens) {
  CLR_COLORSPEC color;
  CLR_COLORSPEC::MakeHSB(color, 0, 0, brightness);
  // A hue that is not finite, or a saturation that is not a number, leaves the shade plain grey,
  // since neither could be converted to an integer.
  if (lens.tintOn && std::isfinite(lens.tintHue) && !std::isnan(lens.tintSaturation)) {
    // fmod keeps the sign, so a turn is added before the second remainder: -30 gives 330 and 390
    // gives 30.
    const int hue = (static_cast<int>(std::fmod(lens.tintHue, kDegrees)) + kDegrees) % kDegrees;
    CLR_COLORSPEC::MakeHSB(color, static_cast<uint16_t>(hue), saturate(lens.tintSaturation / 100 * 255), brightness);
  }
  WClrConvert::ConvertHSBToRGB(color, color);
  return color.GetBlue() | color.GetGreen() << 8 | color.GetRed() << 16;
}

int hueInDegrees(const Bgr& color) {
  const auto [blue, green, red] = color;
  const int high = highestOf(color), spread = high - lowestOf(color);
  const int primary = red == high ? (green < blue ? 360 : 0) : green == high ? 120 : 240;
  const int lean = red == high ? green - blue : green == high ? blue - red : red - green;
  // Multiplying the primary by the spread leaves a single division. Red 200, green 100, blue 150
  // gives (-3000 + 36000) / 100 = 330. Starting from 360 when green is below blue keeps the
  // dividend positive, and a grey gives 0 / 1 = 0.
  return quotient<uint8_t>(60 * lean + primary * spread, std::max(spread, 1));
}

int newBrightness(const Bgr& color, double huePercent) {
  const int high = highestOf(color);
  const double brightness = high / 255.0 * 100;
  const double saturation = quotient<uint8_t>((high - lowestOf(color)) * 255, std::max(high, 1)) / 255.0 * 100;
  // The hue's percentage counts as far as the colour is saturated, and the plain brightness for
  // the rest. Pure red at 40 percent gives 40, thus 102 of 255; a grey keeps its brightness
  // whatever the percentage.
  const double percent = huePercent * saturation / 100 * brightness / 100 + (100 - saturation) * brightness / 100;
  // Percentages may be negative or above 100, so the clamp is what keeps the result a valid index
  // into the 256 shades.
  return static_cast<int>(std::min(std::max(percent, 0.0), 100.0) / 100 * 255);
}

ZEB_HOT_LOOP void shadeRow(std::span<uint8_t> row, const Tables& tables) {
  mapBatches<uint8_t, 3>(row, row, [&](auto& batch) {
    const int count = batch.size();
    PerPixel<int> indices;
    PerPixel<double> percents;
    PerPixel<uint32_t> shades;
    for (int i = 0; i < count; ++i) indices[i] = hueInDegrees(batch[i]);
    for (int i = 0; i < count; ++i) percents[i] = tables.percentOfHue[indices[i]];
    // `indices` held hues up to here and holds brightnesses from now on, so the percentages must
    // have been looked up already.
    for (int i = 0; i < count; ++i) indices[i] = newBrightness(batch[i], percents[i]);
    for (int i = 0; i < count; ++i) shades[i] = tables.shadeOfBrightness[indices[i]];
    for (int i = 0; i < count; ++i)
      batch.set(i, {uint8_t(shades[i]), uint8_t(shades[i] >> 8), uint8_t(shades[i] >> 16)});
  });
}

int shade(const Block& pixels, const EFFECT_DATA&, IMGMAPPARAMS& effect) {
  if (paramsOf<BWLENSPARAMS>(effect).lens.passThrough) return IMG_OK;
  const auto& tables = *static_cast<const Tables*>(effect.table1);
  forEachLensRow(pixels, [&](std::span<uint8_t> row) { shadeRow(row, tables); });
  return IMG_OK;
}

constexpr IMGROWPROC IMGBWLensRows = lensWorker<shade, LensNeeds::kDestination>;

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGBWLensPrep(unsigned imageType, BWLensParams* params) {
  return prepareLens(imageType, params, IMGBWLensRows, [&](PreparedEffect& effect, const BWLensParams& lens) {
    effect.refuseUnless(imageType == R_IMG_RGB);
    effect.makeParams<BWLENSPARAMS>(lens);
    // The OpenCL route may still decline a run, so the tables for the processor are built in any
    // case.
    effect.traits.accelerated = tryBWLensOnOpenCL;
    Tables& tables = makeTable<Tables>(effect.table1, 1).front();
    for (int hue = 0; hue < kDegrees; ++hue) tables.percentOfHue[hue] = percentOfHue(hue, lens);
    for (int i = 0; i < 256; ++i) tables.shadeOfBrightness[i] = shadeOf(static_cast<uint8_t>(i), lens);
  });
}
