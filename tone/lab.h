// sRGB to CIE L*a*b* in whole units, and back, for the photo filter. Its constants and rounding are not the colour
// layer's, and its results show that.
//
// Both powers that the conversions need come from one cube root, which is plain arithmetic: it vectorises, and it
// gives the same bits with any maths library.
#pragma once

#include <array>
#include <bit>
#include <cmath>

#include "arithmetic/hls.h"

namespace zeb {

using Vector3 = std::array<double, 3>;
/// Row by row.
using Matrix3 = std::array<double, 9>;

constexpr Vector3 transformed(const Matrix3& matrix, const Vector3& vector) {
  const auto row = [&](int i) { return matrix[i] * vector[0] + matrix[i + 1] * vector[1] + matrix[i + 2] * vector[2]; };
  return {row(0), row(3), row(6)};
}

/// For a positive number in the range of `float`. A third of its exponent gives the root's reciprocal to 4 %, and each
/// step of Newton's method doubles the digits.
inline double cubeRoot(double value) {
  const auto bits = static_cast<float>(std::bit_cast<int32_t>(static_cast<float>(value)));
  double reciprocal = std::bit_cast<float>(0x54A21D2A - static_cast<int32_t>(bits * (1.0f / 3)));
  const double third = value * (1.0 / 3);
  for (int step = 0; step < 4; ++step) reciprocal *= 4.0 / 3 - (third * reciprocal) * (reciprocal * reciprocal);
  return value * reciprocal * reciprocal;
}

/// The linear light of an sRGB sample, in percent.
inline double lightOf(int sample) {
  const double value = sample / 255.0;
  return (value > 0.04045 ? std::pow((value + 0.055) / 1.055, 2.4) : value / 12.92) * 100;
}

/// The sample for a linear light, of which white has 1.
inline int sampleOf(double light) {
  constexpr double kToe = 0.0031308;
  // The power 1 / 2.4 is a third and a twelfth.
  const double root = cubeRoot(std::max(light, kToe));
  const double value = light > kToe ? 1.055 * (root * std::sqrt(std::sqrt(root))) - 0.055 : 12.92 * light;
  return saturate(static_cast<int>(value * 255 + 0.5));
}

struct Lab {
  int lightness;
  int a;
  int b;
};

inline constexpr Vector3 kWhitePoint{95.047, 100, 108.883};
inline constexpr double kLabToe = 0.008856, kLabToeSlope = 7.787, kLabOffset = 16.0 / 116;

/// From the `lightOf` red, green and blue. Negative a and b are rounded up by as much as 1.5.
inline Lab IMGRGBToLab(const Vector3& light) {
  const Vector3 xyz = transformed({0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505}, light);
  const auto compressed = [&](int axis) {
    const double share = xyz[axis] / kWhitePoint[axis], root = cubeRoot(std::max(share, kLabToe));
    return share > kLabToe ? root : kLabToeSlope * share + kLabOffset;
  };
  const double x = compressed(0), y = compressed(1), z = compressed(2);
  const auto whole = [](double value) { return static_cast<int>(value + 0.5); };
  return {whole(116 * y - 16), whole(500 * (x - y)), whole(200 * (y - z))};
}

inline Bgr bgrOfLab(const Lab& color) {
  const auto expanded = [](double value, int axis) {
    const double cube = value * value * value;
    return (cube > kLabToe ? cube : (value - kLabOffset) / kLabToeSlope) * kWhitePoint[axis] / 100;
  };
  const double y = (color.lightness + 16) / 116.0;
  const Vector3 xyz{expanded(color.a / 500.0 + y, 0), expanded(y, 1), expanded(y - color.b / 200.0, 2)};
  const auto [red, green, blue] =
      transformed({3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.204, 1.057}, xyz);
  return {sampleOf(blue), sampleOf(green), sampleOf(red)};
}

}  // namespace zeb
