#include "platform/color/formulas.h"

#include <zebplatform/support/pixels.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace zeb {
namespace {

constexpr int roundedQuotient(int dividend, int divisor) { return (dividend + divisor / 2) / divisor; }

Components components(int first, int second, int third, int fourth = 0) {
  return {uint16_t(first), uint16_t(second), uint16_t(third), uint16_t(fourth)};
}

int byteAt(const Components& color, int i) { return color[i] & 0xFF; }

// The sRGB curve. Encoding counts the light levels at which the nearest byte changes, which rounds exactly. A table
// has that count for the start of cells so narrow that each holds at most one such level.
class Curve {
 public:
  Curve() {
    for (int i = 0; i < 256; ++i) {
      light_[i] = decode(i / 255.0);
      steps_[i] = decode((i + 0.5) / 255.0);
    }
    for (int cell = 0; cell <= kCells; ++cell) {
      stepsBelow_[cell] = static_cast<uint8_t>(std::ranges::lower_bound(steps_, 1.0 * cell / kCells) - steps_.begin());
    }
  }

  double light(uint8_t sample) const { return light_[sample]; }

  uint8_t sample(double light) const {
    const int cell = std::clamp(static_cast<int>(light * kCells), 0, kCells);
    const uint8_t below = stepsBelow_[cell];
    return static_cast<uint8_t>(std::min(below + (steps_[below] <= light), 255));
  }

 private:
  static constexpr int kCells = 4096;

  static double decode(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

  std::array<double, 256> light_{};
  std::array<double, 256> steps_{};
  std::array<uint8_t, kCells + 1> stepsBelow_{};
};

const Curve& srgb() {
  static const Curve curve;
  return curve;
}

constexpr double kWhiteX = 0.95047;
constexpr double kWhiteZ = 1.08883;
constexpr double kLabKnee = 6.0 / 29.0;
constexpr double kLabFraction = 256.0;

// For positive numbers; several times as fast as the standard one. A third of the exponent is a guess within 4 percent,
// and each of Halley's steps triples its correct digits.
double cubeRoot(double t) {
  constexpr uint64_t kTwoThirdsOfBias = 0x2A9F7893ULL << 32;
  double root = std::bit_cast<double>(std::bit_cast<uint64_t>(t) / 3 + kTwoThirdsOfBias);
  for (int step = 0; step < 2; ++step) {
    const double cube = root * root * root;
    root *= (cube + 2 * t) / (2 * cube + t);
  }
  return root;
}

double labCompress(double t) {
  return t > kLabKnee * kLabKnee * kLabKnee ? cubeRoot(t) : t / (3 * kLabKnee * kLabKnee) + 4.0 / 29.0;
}

double labExpand(double f) { return f > kLabKnee ? f * f * f : 3 * kLabKnee * kLabKnee * (f - 4.0 / 29.0); }

// The hue in degrees, 0..359, times the colour's spread; the caller chooses how to round.
int hueTimesSpread(Rgb c, int high, int spread) {
  if (c.red == high) return 60 * (c.green - c.blue) + (c.green < c.blue ? 360 * spread : 0);
  if (c.green == high) return 60 * (c.blue - c.red) + 120 * spread;
  return 60 * (c.red - c.green) + 240 * spread;
}

// The colour of a hue whose components span low..high, both given in 255ths of a step.
Rgb rgbFromHue(int hue, int low, int high) {
  const auto component = [&](int peak) {
    const int distance = std::abs((hue - peak + 540) % 360 - 180);
    const int share = std::clamp(120 - distance, 0, 60);
    return saturate(roundedQuotient(60 * low + share * (high - low), 60 * 255));
  };
  return {component(0), component(120), component(240)};
}

}  // namespace

Components cmykFromRgb(Rgb c) {
  const int high = std::max({c.red, c.green, c.blue});
  const auto ink = [&](int sample) { return high == 0 ? 0 : roundedQuotient((high - sample) * 255, high); };
  return components(ink(c.red), ink(c.green), ink(c.blue), 255 - high);
}

Rgb rgbFromCmyk(const Components& cmyk) {
  const auto sample = [&](int ink) {
    return static_cast<uint8_t>(roundedQuotient((255 - byteAt(cmyk, ink)) * (255 - byteAt(cmyk, 3)), 255));
  };
  return {sample(0), sample(1), sample(2)};
}

Components labFromRgb(Rgb c) {
  const Curve& curve = srgb();
  const double r = curve.light(c.red), g = curve.light(c.green), b = curve.light(c.blue);
  const double fx = labCompress((0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / kWhiteX);
  const double fy = labCompress(0.2126729 * r + 0.7151522 * g + 0.0721750 * b);
  const double fz = labCompress((0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / kWhiteZ);
  const auto stored = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0) * kLabFraction + 0.5); };
  return components(stored((116 * fy - 16) * 2.55), stored(500 * (fx - fy) + 128), stored(200 * (fy - fz) + 128));
}

Rgb rgbFromLab(const Components& lab) {
  const double fy = (lab[0] / kLabFraction / 2.55 + 16) / 116;
  const double x = kWhiteX * labExpand(fy + (lab[1] / kLabFraction - 128) / 500);
  const double y = labExpand(fy);
  const double z = kWhiteZ * labExpand(fy - (lab[2] / kLabFraction - 128) / 200);
  const Curve& curve = srgb();
  return {curve.sample(3.2404542 * x - 1.5371385 * y - 0.4985314 * z),
          curve.sample(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z),
          curve.sample(0.0556434 * x - 0.2040259 * y + 1.0572252 * z)};
}

Components hsbFromRgb(Rgb c) {
  const int high = std::max({c.red, c.green, c.blue});
  const int spread = high - std::min({c.red, c.green, c.blue});
  if (spread == 0) return components(0, 0, high);
  return components(hueTimesSpread(c, high, spread) / spread, spread * 255 / high, high);
}

Rgb rgbFromHsb(const Components& hsb) {
  const int brightness = byteAt(hsb, 2);
  return rgbFromHue(hsb[0], brightness * (255 - byteAt(hsb, 1)), brightness * 255);
}

Components hlsFromRgb(Rgb c) {
  const int high = std::max({c.red, c.green, c.blue});
  const int low = std::min({c.red, c.green, c.blue});
  const int spread = high - low, sum = high + low;
  if (spread == 0) return components(0, high, 0);
  return components(roundedQuotient(hueTimesSpread(c, high, spread), spread) % 360, roundedQuotient(sum, 2),
                    roundedQuotient(spread * 255, std::min(sum, 510 - sum)));
}

Rgb rgbFromHls(const Components& hls) {
  const int lightness = byteAt(hls, 1);
  const int reach = byteAt(hls, 2) * std::min(lightness, 255 - lightness);
  return rgbFromHue(hls[0], lightness * 255 - reach, lightness * 255 + reach);
}

}  // namespace zeb
