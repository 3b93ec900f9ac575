#include "platform/color/formulas.h"

#include <zebplatform/color.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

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
      nearLight_[i] = static_cast<float>(light_[i]);
      steps_[i] = decode((i + 0.5) / 255.0);
    }
    for (int cell = 0; cell <= kCells; ++cell) {
      stepsBelow_[cell] = static_cast<int32_t>(std::ranges::lower_bound(steps_, 1.0 * cell / kCells) - steps_.begin());
    }
  }

  template <class Real = double>
  Real light(uint8_t sample) const {
    if constexpr (std::is_same_v<Real, float>) return nearLight_[sample];
    return light_[sample];
  }

  // Written without branches, so that a loop of these vectorises.
  uint8_t sample(double light) const {
    const int cell = static_cast<int>(light * kCells);
    const int below = stepsBelow_[cell < 0 ? 0 : cell > kCells ? kCells : cell];
    const int nearest = below + (steps_[below] <= light);
    return static_cast<uint8_t>(nearest < 255 ? nearest : 255);
  }

 private:
  static constexpr int kCells = 4096;

  static double decode(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

  std::array<double, 256> light_{};
  std::array<float, 256> nearLight_{};
  std::array<double, 256> steps_{};
  std::array<int32_t, kCells + 1> stepsBelow_{};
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

namespace {

// ---- Lab ------------------------------------------------------------------------------------------------------------

// The light of a colour as the three values from which L*, a* and b* are compressed, in double precision or, close to
// that, in single.
template <class Real = double>
struct Tristimulus {
  Tristimulus(const Curve& curve, Rgb c) {
    const Real r = curve.light<Real>(c.red), g = curve.light<Real>(c.green), b = curve.light<Real>(c.blue);
    x = (Real(0.4124564) * r + Real(0.3575761) * g + Real(0.1804375) * b) / Real(kWhiteX);
    y = Real(0.2126729) * r + Real(0.7151522) * g + Real(0.0721750) * b;
    z = (Real(0.0193339) * r + Real(0.1191920) * g + Real(0.9503041) * b) / Real(kWhiteZ);
  }

  Real x, y, z;
};

template <class Real = double>
struct LabValues {
  LabValues(Real fx, Real fy, Real fz)
      : lightness((116 * fy - 16) * Real(2.55)), a(500 * (fx - fy) + 128), b(200 * (fy - fz) + 128) {}

  Real lightness, a, b;
};

int stored(double v) { return static_cast<int>(std::clamp(v, 0.0, 255.0) * kLabFraction + 0.5); }

LabPixel pixelOf(const Components& lab) {
  const CLR_COLORSPEC color{CLR_LAB, lab};
  return {color.GetLAB255L(), color.GetLAB255a(), color.GetLAB255b()};
}

// What is added to fy for the other two, from a stored a and b.
double fyOf(uint16_t lightness) { return (lightness / kLabFraction / 2.55 + 16) / 116; }
double fxLessFyOf(uint16_t a) { return (a / kLabFraction - 128) / 500; }
double fyLessFzOf(uint16_t b) { return (b / kLabFraction - 128) / 200; }

// The light of red, green and blue.
struct Lights {
  Lights(double fy, double fxLessFy, double fyLessFz) {
    const double x = kWhiteX * labExpand(fy + fxLessFy);
    const double y = labExpand(fy);
    const double z = kWhiteZ * labExpand(fy - fyLessFz);
    red = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    green = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    blue = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
  }

  double red, green, blue;
};

// Rows of Lab pixels are converted with their three parts looked up, each from the formula above.
struct LabParts {
  LabParts() {
    for (int i = 0; i < 256; ++i) {
      const auto stored = static_cast<uint16_t>(i << 8);
      fy[i] = fyOf(stored);
      fxLessFy[i] = fxLessFyOf(stored);
      fyLessFz[i] = fyLessFzOf(stored);
    }
  }

  std::array<double, 256> fy, fxLessFy, fyLessFz;
};

// Rows of RGB pixels are converted in single precision, which decides the bytes wherever they are sure: where each
// value lies farther than this from the nearest point at which its rounding changes. Over all colours, single
// precision comes within 2e-4 of the values that single colours are given, a tenth of this distance. The few others
// are computed as single colours are.
constexpr float kSureDistance = 2e-3f;

// An inverse cube root from a guess that takes a third of the exponent, then Newton's steps, each of which doubles the
// correct digits, without a division. For t from 0 to a little above 1.
float nearCubeRoot(float t) {
  float inverse = std::bit_cast<float>(0x54A2FA8Cu - std::bit_cast<uint32_t>(t) / 3);
  for (int step = 0; step < 3; ++step) inverse *= (4 - t * inverse * inverse * inverse) * (1.0f / 3);
  return t * inverse * inverse;
}

float nearLabCompress(float t) {
  constexpr auto kKnee = static_cast<float>(kLabKnee * kLabKnee * kLabKnee);
  const float linear = t * static_cast<float>(1 / (3 * kLabKnee * kLabKnee)) + static_cast<float>(4.0 / 29.0);
  return t > kKnee ? nearCubeRoot(t) : linear;
}

constexpr int kStretch = 256;

ZEB_HOT_LOOP void labStretchFromRgb(const Curve& curve, const Rgb* colors, LabPixel* out, int count) {
  float t[3 * kStretch], f[3 * kStretch], v[3 * kStretch];
  uint8_t bytes[3 * kStretch], isUnsure[3 * kStretch];
  for (int i = 0; i < count; ++i) {
    const Tristimulus<float> light(curve, colors[i]);
    t[i] = light.x, t[count + i] = light.y, t[2 * count + i] = light.z;
  }
  for (int i = 0; i < 3 * count; ++i) f[i] = nearLabCompress(t[i]);
  for (int i = 0; i < count; ++i) {
    const LabValues<float> lab(f[i], f[count + i], f[2 * count + i]);
    v[i] = lab.lightness, v[count + i] = lab.a, v[2 * count + i] = lab.b;
  }
  for (int i = 0; i < 3 * count; ++i) {
    // What `stored` and then the Lab pixel's rounding come to.
    const float low = v[i] < 0 ? 0 : v[i], levels = (low > 255 ? 255 : low) + static_cast<float>(128.5 / kLabFraction);
    const auto whole = static_cast<int>(levels);
    const float fraction = levels - static_cast<float>(whole);
    bytes[i] = static_cast<uint8_t>(whole);
    isUnsure[i] = (fraction <= kSureDistance) | (fraction >= 1 - kSureDistance);
  }
  for (int i = 0; i < count; ++i) {
    out[i] = {bytes[i], bytes[count + i], bytes[2 * count + i]};
    isUnsure[i] |= isUnsure[count + i] | isUnsure[2 * count + i];
  }
  for (int i = 0; i < count; ++i) {
    if (isUnsure[i]) out[i] = pixelOf(labFromRgb(colors[i]));
  }
}

ZEB_HOT_LOOP void rgbStretchFromLab(const Curve& curve, const LabParts& parts, const LabPixel* pixels, Rgb* out,
                                    int count) {
  double light[3 * kStretch];
  uint8_t samples[3 * kStretch];
  for (int i = 0; i < count; ++i) {
    const LabPixel p = pixels[i];
    const Lights lights(parts.fy[p[0]], parts.fxLessFy[p[1]], parts.fyLessFz[p[2]]);
    light[i] = lights.red, light[count + i] = lights.green, light[2 * count + i] = lights.blue;
  }
  for (int i = 0; i < 3 * count; ++i) samples[i] = curve.sample(light[i]);
  for (int i = 0; i < count; ++i) out[i] = {samples[i], samples[count + i], samples[2 * count + i]};
}

}  // namespace

Components labFromRgb(Rgb c) {
  const Tristimulus<> light(srgb(), c);
  const LabValues<> lab(labCompress(light.x), labCompress(light.y), labCompress(light.z));
  return components(stored(lab.lightness), stored(lab.a), stored(lab.b));
}

Rgb rgbFromLab(const Components& lab) {
  const Curve& curve = srgb();
  const Lights lights(fyOf(lab[0]), fxLessFyOf(lab[1]), fyLessFzOf(lab[2]));
  return {curve.sample(lights.red), curve.sample(lights.green), curve.sample(lights.blue)};
}

void labPixelsFromRgb(const Rgb* colors, LabPixel* out, int count) {
  const Curve& curve = srgb();
  for (int first = 0; first < count; first += kStretch) {
    labStretchFromRgb(curve, colors + first, out + first, std::min(kStretch, count - first));
  }
}

void rgbFromLabPixels(const LabPixel* pixels, Rgb* out, int count) {
  static const LabParts parts;
  rgbStretchFromLab(srgb(), parts, pixels, out, count);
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
