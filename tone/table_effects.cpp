// The six adjustments that are nothing but their curves.

#include <zebimg/effects/tone.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "tone/xlate.h"

namespace zeb {
namespace {

// Turns an adjustment's arguments into a function from one sample value to another. A Prep clamps
// its arguments, here or inside the lambda, or takes them as they are, and hands prepareCurves the
// lambda, which gets a curve index, a sample and the full scale. Only colour balance and bit
// planes use the index, which counts red, green, blue.
int clampPercent(int value) { return std::clamp(value, -100, 100); }

// In whole numbers for 8 bits and in double precision for 16, where a whole step of the contrast would be too coarse.
template <class Number>
Number bciOf(Number sample, Number fullScale, const BCIParams& p) {
  // Both ends of the line move outwards by the reach. In whole numbers contrast 50 gives a reach
  // of 63, so 0 becomes -63 and 255 becomes 318; nothing is clamped here.
  const Number reach = p.contrast * fullScale / 100 / 2;
  const Number spread = sample * (fullScale + 2 * reach) / fullScale - reach;
  return spread + spread * p.intensity / 100 + p.brightness * fullScale / 100;
}

// The weights are not clamped, hence 64 bits.
std::array<int64_t, 3> balanced(int64_t sample, int fullScale, const ColorBalanceParams& p) {
  const int64_t count = fullScale + 1, half = count / 2;
  // Shadow and highlight weights fade to nothing at mid-scale, where the midtone weight peaks.
  // With a count of 256, sample 64 takes half of shadows and half of midtones.
  const int64_t weight = sample <= half ? (half - sample) * p.shadows + sample * p.midtones
                                        : (sample - half) * p.highlights + (count - sample) * p.midtones;
  const auto shifted = [&](int shift) { return sample + weight * clampPercent(shift) / half * (count / 256); };
  const int64_t red = shifted(p.cyanRed), green = shifted(p.magentaGreen), blue = shifted(p.yellowBlue);
  // Taking the weighted gain off holds luminance close to the sample. If red alone moves, by 50,
  // the gain is 14: red ends 36 up, green and blue 14 down.
  const int64_t gain = p.preserveLuminance ? (299 * red + 587 * green + 114 * blue) / 1000 - sample : 0;
  return {red - gain, green - gain, blue - gain};
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGAdjustBCIPrep(unsigned imageType, int brightness, int contrast, int intensity) {
  const BCIParams params{clampPercent(brightness), clampPercent(contrast), clampPercent(intensity)};
  return prepareCurves(imageType, [&](Curve, int sample, int fullScale) {
    return fullScale == 255 ? bciOf<int>(sample, 255, params) : bciOf<double>(sample, fullScale, params);
  });
}

IMGMAPPARAMS* IMGAdjustCBalancePrep(unsigned imageType, int cyanRed, int magentaGreen, int yellowBlue, int shadows,
                                    int midtones, int highlights, int preserveLuminance) {
  const ColorBalanceParams params{shadows, midtones, highlights, preserveLuminance, cyanRed, magentaGreen, yellowBlue};
  return prepareCurves(
      imageType, [&](Curve curve, int sample, int fullScale) { return balanced(sample, fullScale, params)[curve]; });
}

IMGMAPPARAMS* IMGPosterizePrep(unsigned imageType, int levels) {
  return prepareCurves(imageType, [&](Curve, int sample, int fullScale) {
    // The lower bound of 2 keeps the divisor above zero. Four levels make a step of 85 in 255, so
    // 100 becomes 85 and 128 becomes 170.
    const int step = fullScale / (std::clamp(levels, 2, 32) - 1);
    return (sample + step / 2) / step * step;
  });
}

IMGMAPPARAMS* IMGBitPlanesPrep(unsigned imageType, int redBit, int greenBit, int blueBit) {
  const std::array bits{redBit, greenBit, blueBit};
  const int highestBit = has16BitSamples(imageType) ? 15 : 7;
  return prepareCurves(imageType, [&](Curve curve, int sample, int fullScale) {
    return (sample >> std::clamp(bits[curve], 0, highestBit) & 1) * fullScale;
  });
}

IMGMAPPARAMS* IMGGammaPrep(unsigned imageType, int gamma) {
  // Gamma is in hundredths: 200 gives an exponent of 0.5, which lifts 64 in 255 to about 128.
  const double exponent = 100.0 / std::clamp(gamma, 1, 10000);
  return prepareCurves(imageType, [&](Curve, double sample, double fullScale) {
    return std::pow(sample / fullScale, exponent) * fullScale;
  });
}

IMGMAPPARAMS* IMGSolarizePrep(unsigned imageType, int level) {
  return prepareCurves(imageType, [&](Curve, int sample, int fullScale) {
    const int peak = std::clamp(level, 0, 255) * (fullScale / 255);
    // At a full scale of 65535 the largest product, 32767 * 65535, still fits a signed 32-bit int.
    return std::min(sample, fullScale - sample) * peak / (fullScale / 2);
  });
}
