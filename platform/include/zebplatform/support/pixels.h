// Samples, and the step from a run-time pixel layout to template arguments.
#pragma once

#include <zebplatform/image.h>
#include <zebplatform/support/internal.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <type_traits>

namespace zeb {

/// Where the samples of an RGB pixel lie.
enum RgbOffset { kBlue, kGreen, kRed };

template <class Sample>
inline constexpr int kFullScale = std::numeric_limits<Sample>::max();

/// What one 8-bit step is worth in a sample: 1 or 257.
template <class Sample>
inline constexpr int kByteStep = kFullScale<Sample> / 255;

/// `value` clamped into a sample's range; a fraction is cut off.
template <class Sample = uint8_t, class Number>
constexpr Sample saturate(Number value) {
  return static_cast<Sample>(std::min<Number>(std::max<Number>(value, 0), kFullScale<Sample>));
}

/// A sample's 8-bit equivalent.
template <class Sample>
constexpr uint8_t toByte(Sample sample) {
  return static_cast<uint8_t>(sample / kByteStep<Sample>);
}

/// An 8-bit value as a sample.
template <class Sample>
constexpr Sample fromByte(uint8_t value) {
  return static_cast<Sample>(value * kByteStep<Sample>);
}

constexpr bool has16BitSamples(unsigned type) { return type == R_IMG_RGB48 || type == R_IMG_GRAY16; }

/// A row of bytes as a row of samples.
template <class Sample, class Byte>
auto samplesOf(std::span<Byte> row) {
  using Target = std::conditional_t<std::is_const_v<Byte>, const Sample, Sample>;
  return std::span<Target>(reinterpret_cast<Target*>(row.data()), row.size() / sizeof(Sample));
}

/// Calls `work<Planes>()` for 1, 3 or 4 samples a pixel: `withPlanes(planes, [&]<int Planes>() { ... })`.
template <class Work>
decltype(auto) withPlanes(int planes, Work&& work) {
  if (planes == 3) return work.template operator()<3>();
  if (planes == 4) return work.template operator()<4>();
  return work.template operator()<1>();
}

/// Calls `work<Sample, Planes>()` for an image type: `withPixelType(type, [&]<class Sample, int Planes>() { ... })`.
template <class Work>
decltype(auto) withPixelType(unsigned type, Work&& work) {
  if (type == R_IMG_RGB48) return work.template operator()<uint16_t, 3>();
  if (type == R_IMG_GRAY16) return work.template operator()<uint16_t, 1>();
  return withPlanes(RIPGetTrueNumPlanesFromType(type),
                    [&]<int Planes>() -> decltype(auto) { return work.template operator()<uint8_t, Planes>(); });
}

}  // namespace zeb
