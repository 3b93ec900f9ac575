// Vibrance: more saturation for dull colours than for vivid ones, and then a plain saturation control.
//
// Every pixel takes the same path, choosing between values rather than between branches, so that a row vectorises.
// The order of the operations is part of the result, since the samples are truncated at the end.

#include <zebplatform/support/vector_paths.h>

#include "arithmetic/hls.h"
#include "tone/lens.h"
#include "tone/pixel_batch.h"

namespace zeb {
namespace {

struct VIBRANCEPARAMS final : EFFECTPARAMS {
  explicit VIBRANCEPARAMS(const VibranceParams& params) : amounts(params) {}

  VibranceParams amounts;
};

// Percentages by a colour's own saturation in percent. Full vibrance aims at the peak saturation for a colour of the
// peak brightness, at `vibFull` for the brightest, and at no change for black. Its negative aims at `vibDull`.
using BySaturation = std::array<uint8_t, 101>;

constexpr struct {
  BySaturation brightness;
  BySaturation saturation;
} vibPeak = {
    {0,  25, 25, 30, 30, 27, 30, 30, 30, 29, 30, 30, 30, 29, 27, 30, 29, 30, 30, 30, 30, 30, 30, 28, 29, 29,
     29, 29, 29, 30, 27, 26, 27, 30, 30, 28, 29, 27, 28, 27, 27, 30, 30, 29, 29, 27, 27, 27, 28, 27, 27, 30,
     30, 27, 27, 27, 28, 27, 27, 28, 28, 27, 26, 26, 26, 27, 27, 27, 27, 26, 26, 30, 27, 25, 29, 29, 29, 26,
     26, 26, 26, 27, 25, 26, 31, 31, 31, 31, 31, 26, 27, 27, 28, 28, 29, 29, 30, 30, 30, 30, 30},
    {0,  6,  12, 14, 19, 21, 23, 25, 29, 30, 33, 35, 38, 39, 42, 43, 44, 46, 46,  49,  51,  53,  53, 54, 55, 58,
     58, 59, 62, 63, 64, 64, 65, 67, 68, 69, 69, 71, 72, 72, 74, 74, 75, 75, 77,  78,  79,  79,  80, 81, 82, 83,
     83, 85, 85, 85, 86, 86, 87, 88, 88, 89, 90, 90, 90, 92, 92, 92, 93, 93, 93,  94,  94,  94,  95, 95, 95, 96,
     96, 96, 96, 97, 97, 97, 98, 98, 98, 98, 98, 99, 99, 99, 99, 99, 99, 99, 100, 100, 100, 100, 100}};

constexpr BySaturation vibFull = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 12, 13, 14, 16, 17, 18,  20, 22, 23, 24, 26,
                                  27, 29, 30, 32, 34, 35, 37, 38, 40, 41, 43, 44, 45, 47, 48, 50,  51, 53, 54, 55, 56,
                                  58, 59, 60, 62, 63, 64, 65, 66, 68, 69, 70, 71, 72, 73, 74, 75,  76, 76, 78, 79, 80,
                                  80, 81, 82, 83, 84, 84, 85, 86, 87, 87, 88, 89, 89, 90, 91, 91,  92, 93, 93, 94, 94,
                                  95, 95, 96, 96, 97, 97, 98, 98, 98, 99, 99, 99, 99, 99, 99, 100, 100};

constexpr BySaturation vibDull = {0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  1,  2,  2,  2,  2,  3,  3,  3,  4,
                                  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 11, 11, 12, 12, 13, 13, 14, 15,
                                  15, 16, 17, 18, 18, 19, 20, 20, 21, 22, 23, 23, 24, 25, 25, 26, 27, 27, 28, 29, 30,
                                  31, 31, 32, 32, 33, 34, 35, 35, 36, 36, 37, 38, 38, 39, 39, 40, 40, 41, 41, 42, 42,
                                  42, 43, 43, 44, 44, 44, 44, 45, 45, 45, 45, 45, 46, 46, 46, 46, 46};

// All that the tables say of one whole percent of saturation, to be fetched at once.
struct alignas(8) Targets {
  std::array<uint8_t, 2> peakBrightness;  // At this percent and at the next.
  std::array<uint8_t, 2> peakSaturation;
  uint8_t full;
  uint8_t dull;
  std::array<uint8_t, 2> padding;
};

constexpr auto kTargets = [] {
  std::array<Targets, 101> table{};
  for (int i = 0; i <= 100; ++i) {
    const int next = std::min(i + 1, 100);
    table[i] = {{vibPeak.brightness[i], vibPeak.brightness[next]},
                {vibPeak.saturation[i], vibPeak.saturation[next]},
                vibFull[i],
                vibDull[i]};
  }
  return table;
}();

// Hue in degrees, the others in percent.
struct Hsv {
  double hue;
  double saturation;
  double brightness;
};

double within(double value, double high) { return std::min(std::max(value, 0.0), high); }

double IMGLineValueAt(double x1, double y1, double x2, double y2, double x) {
  return x1 == x2 ? y1 : y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

// Rises from 0 at `start` to `peak`, and falls to 0 again, each over `reach`.
double tent(double start, double reach, double peak, double x) {
  const double middle = start + reach;
  const bool isRising = x <= middle;
  const double from = isRising ? start : middle;
  return IMGLineValueAt(from, isRising ? 0 : peak, from + reach, isRising ? peak : 0, x);
}

// The floor under the divisors is less than a sample's step, so it only matters to greys, whose dividends are 0.
Hsv hsvOf(const Bgr& color) {
  const double red = color[kRed] / 255.0, green = color[kGreen] / 255.0, blue = color[kBlue] / 255.0;
  const double high = std::max(std::max(red, green), blue), spread = high - std::min(std::min(red, green), blue);
  const auto lack = [&](double channel) { return (high - channel) / std::max(spread, 1e-3); };
  const double primary = red == high ? 0 : green == high ? 2 : 4;
  const double before = red == high ? blue : green == high ? red : green;
  const double after = red == high ? green : green == high ? blue : red;
  const double turn = (primary + lack(before) - lack(after)) / 6;
  return {360 * (turn < 0 ? turn + 1 : turn), 100 * (spread / std::max(high, 1e-3)), 100 * high};
}

Bgr bgrOfHsv(const Hsv& color) {
  const double saturation = color.saturation / 100, high = color.brightness / 100;
  const double position = (color.hue == 360 ? 0 : color.hue) / 60;
  const auto sample = [&](double fade) { return static_cast<int>(255 * (high * (1 - saturation * within(fade, 1)))); };
  // How far a channel has faded, by the sextant in which it rises and the one in which it falls.
  const auto rising = [&](int sextant) { return 1 - (position - sextant); };
  const auto falling = [&](int sextant) { return position - sextant; };
  return {sample(std::max(rising(2), falling(5))), sample(std::max(rising(0), falling(3))),
          sample(std::min(falling(1), rising(4)))};
}

// Degrees towards the nearest of yellow, cyan and magenta: `peak` in the middle of a sextant, and none at its ends.
double pullOnHue(double hue, double peak) {
  const int sextant = static_cast<int>(hue / 60);
  return (1 - 2 * (sextant & 1)) * tent(60 * sextant, 30, peak, hue);
}

double vividTarget(const Hsv& color, const Targets& targets) {
  const double whole = static_cast<int>(color.saturation);
  const auto between = [&](const auto& pair) {
    return IMGLineValueAt(0, pair[0], 1, pair[1], color.saturation - whole);
  };
  const double peakBrightness = between(targets.peakBrightness), full = targets.full;
  const bool isDark = peakBrightness > color.brightness;
  return IMGLineValueAt(peakBrightness, between(targets.peakSaturation), isDark ? 0 : 100,
                        isDark ? color.saturation : full, color.brightness);
}

Hsv enlivened(const Hsv& color, const Targets& targets, double vibrance) {
  const auto [hue, saturation, brightness] = color;
  double target = vividTarget(color, targets);

  // Skin is spared: it moves more slowly, and the redder it is the more it loses of a distant target.
  const bool isSkin = (hue < 49) | (hue > 300);
  const double kept = hue < 49 ? 2 * hue : 100 - (hue - 300) * 5 / 3;
  const bool isDistant = (target - 10 > 10) & (target - saturation > 25);
  target = (isSkin & isDistant) ? kept / 100 * 10 + (target - 10) : target;
  const double raised = within(saturation + (target - saturation) * vibrance / (isSkin ? 170 : 100), 100);

  const double shift = vibrance * tent(0, 50, pullOnHue(hue, 4), saturation) / 100;
  const double lift = tent(0, 50, 2, static_cast<int>(raised + 0.5));
  const bool isNudged = saturation != 100;
  return {within(hue + (isNudged ? shift : 0), 360), raised, within(brightness + (isNudged ? lift : 0), 100)};
}

Hsv dulled(const Hsv& color, const Targets& targets, double vibrance) {
  const auto [hue, saturation, brightness] = color;
  const double dull = targets.dull;
  const double target = brightness < 25 ? saturation + dull * brightness / 25 : 2 * saturation - dull;
  const double shift = vibrance * IMGLineValueAt(0, 0, 100, pullOnHue(hue, 13), saturation) / 100;
  return {within(hue + shift, 360), within(saturation + (target - saturation) * vibrance / 100, 100), brightness};
}

template <Hsv (&Change)(const Hsv&, const Targets&, double)>
ZEB_HOT_LOOP void applyVibrance(std::span<uint8_t> row, double vibrance) {
  mapBatches<uint8_t, 3>(row, row, [&](auto& batch) {
    const int count = batch.size();
    PerPixel<double> hues, saturations, brightnesses;
    PerPixel<Targets> targets;
    const auto colorAt = [&](int i) { return Hsv{hues[i], saturations[i], brightnesses[i]}; };
    const auto store = [&](int i, const Hsv& color) {
      hues[i] = color.hue;
      saturations[i] = color.saturation;
      brightnesses[i] = color.brightness;
    };
    for (int i = 0; i < count; ++i) store(i, hsvOf(batch[i]));
    for (int i = 0; i < count; ++i) targets[i] = kTargets[static_cast<int>(saturations[i])];
    for (int i = 0; i < count; ++i) store(i, Change(colorAt(i), targets[i], vibrance));
    for (int i = 0; i < count; ++i) batch.set(i, bgrOfHsv(colorAt(i)));
  });
}

ZEB_HOT_LOOP void applySaturation(std::span<uint8_t> row, double gain) {
  mapPixels<uint8_t, 3>(row, row, [=](const Bgr& color) {
    const double mean = (color[kRed] + color[kGreen] + color[kBlue]) / 3.0;
    const auto spread = [&](int sample) { return static_cast<int>(within((sample - mean) * gain + sample, 255)); };
    return Bgr{spread(color[kBlue]), spread(color[kGreen]), spread(color[kRed])};
  });
}

int enliven(const Block& pixels, const EFFECT_DATA&, IMGMAPPARAMS& effect) {
  const VibranceParams& amounts = paramsOf<VIBRANCEPARAMS>(effect).amounts;
  forEachLensRow(pixels, [&](std::span<uint8_t> row) {
    if (amounts.vibrance > 0) applyVibrance<enlivened>(row, amounts.vibrance);
    if (amounts.vibrance < 0) applyVibrance<dulled>(row, amounts.vibrance);
    if (amounts.saturation != 0) applySaturation(row, amounts.saturation / 100.0);
  });
  return IMG_OK;
}

constexpr IMGROWPROC IMGVibranceRows = lensWorker<enliven>;

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGVibrancePrep(unsigned imageType, VibranceParams* params) {
  return prepareLens(imageType, params, IMGVibranceRows, [&](PreparedEffect& effect, const auto& amounts) {
    effect.refuseUnless(imageType == R_IMG_RGB);
    effect.makeParams<VIBRANCEPARAMS>(amounts);
  });
}
