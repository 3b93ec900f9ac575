// Hue, lightness and saturation in fixed point.
//
// Every function here is free of branches that depend on the pixel, so that a loop over a row vectorises. The way back
// truncates, and so is not quite the inverse of the way there.
#pragma once

#include <zebimg/effects/color.h>
#include <zebplatform/support/pixels.h>

#include <algorithm>
#include <array>
#include <type_traits>

namespace zeb {

inline constexpr int kSextant = IMG_HUE_CIRCLE / 6;

/// An RGB pixel's samples in memory order.
using Bgr = std::array<int, 3>;

struct Hls {
  int hue;
  int lightness;
  int saturation;
};

constexpr int highestOf(const Bgr& color) { return std::max(std::max(color[kBlue], color[kGreen]), color[kRed]); }
constexpr int lowestOf(const Bgr& color) { return std::min(std::min(color[kBlue], color[kGreen]), color[kRed]); }

/// `dividend / divisor`, for a dividend of up to 65535 times a sample. Vector units divide only in floating point,
/// which truncates to the same integer as long as the dividend fits the mantissa.
template <class Sample>
constexpr int quotient(int dividend, int divisor) {
  using Real = std::conditional_t<sizeof(Sample) == 1, float, double>;
  return static_cast<int>(static_cast<Real>(dividend) / static_cast<Real>(divisor));
}

template <class Sample>
constexpr int lightnessOf(const Bgr& color) {
  return quotient<Sample>((highestOf(color) + lowestOf(color)) * (IMG_HLS_MAX / 2), kFullScale<Sample>);
}

/// The lightness with half an 8-bit step of rounding, whatever the samples' width.
template <class Sample>
constexpr int roundedLightnessOf(const Bgr& color) {
  return quotient<Sample>((highestOf(color) + lowestOf(color)) * (IMG_HLS_MAX / 2) + 127, kFullScale<Sample>);
}

/// A grey has hue and saturation 0.
template <class Sample>
constexpr Hls hlsOf(const Bgr& color) {
  const auto [blue, green, red] = color;
  const int high = highestOf(color), low = lowestOf(color);
  const int sum = high + low, spread = high - low;
  const int lightness = lightnessOf<Sample>(color);
  const int widestSpread = lightness <= IMG_HLS_MAX / 2 ? sum : 2 * kFullScale<Sample> - sum;

  const int primary = red == high ? 0 : green == high ? 2 * kSextant : 4 * kSextant;
  const int lean = red == high ? green - blue : green == high ? blue - red : red - green;
  const int hue = primary + quotient<Sample>(lean * kSextant, std::max(spread, 1));
  return {hue < 0 ? hue + IMG_HUE_CIRCLE : hue, lightness,
          quotient<Sample>(spread * IMG_HLS_MAX, std::max(widestSpread, 1))};
}

/// A hue that is less than a turn outside the circle, brought into it.
constexpr int wrappedHue(int hue) {
  return hue + (hue < 0 ? IMG_HUE_CIRCLE : 0) - (hue >= IMG_HUE_CIRCLE ? IMG_HUE_CIRCLE : 0);
}

/// One sample of a colour whose channels span `low` to `high`. It rises over the first sextant and falls in the fourth.
template <class Sample>
constexpr int IMGHLSHueToChannel(int low, int high, int hue) {
  using Wide = std::conditional_t<sizeof(Sample) == 1, uint32_t, uint64_t>;
  const int angle = wrappedHue(hue);
  const int share = std::max(std::min(std::min(angle, 4 * kSextant - angle), kSextant), 0);
  const int level = (high - low) * share + low * kSextant;
  return static_cast<int>(static_cast<Wide>(level) * kFullScale<Sample> / (IMG_HLS_MAX * kSextant));
}

template <class Sample>
constexpr Bgr bgrOf(const Hls& color) {
  const auto [hue, lightness, saturation] = color;
  const int product = static_cast<int>(static_cast<unsigned>(lightness * saturation) / IMG_HLS_MAX);
  const int high = lightness + (lightness <= IMG_HLS_MAX / 2 ? product : saturation - product);
  const int low = 2 * lightness - high;
  return {IMGHLSHueToChannel<Sample>(low, high, hue - 2 * kSextant), IMGHLSHueToChannel<Sample>(low, high, hue),
          IMGHLSHueToChannel<Sample>(low, high, hue + 2 * kSextant)};
}

}  // namespace zeb
