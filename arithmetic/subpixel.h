// Points between pixels, and what bilinear sampling needs of the four pixels around one.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zeb {

/// The four pixels around a point, counted from the lower left one.
enum NeighbourIndex { kLowerLeft, kLowerRight, kUpperLeft, kUpperRight };

struct Neighbour {
  int dx;
  int dy;
};
inline constexpr std::array<Neighbour, 4> kNeighbours{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};

/// How much each of them weighs.
using NeighbourWeights = std::array<uint32_t, 4>;

/// A point whose coordinates have `Bits` fraction bits.
template <int Bits>
struct Subpixel {
  static constexpr int kOne = 1 << Bits;

  /// The pixel at its lower left, and how far it lies beyond that.
  constexpr int column() const { return x >> Bits; }
  constexpr int row() const { return y >> Bits; }
  constexpr uint32_t rightward() const { return x & (kOne - 1); }
  constexpr uint32_t upward() const { return y & (kOne - 1); }

  /// They add up to `kOne` squared.
  constexpr NeighbourWeights bilinearWeights() const {
    const uint32_t right = rightward(), up = upward(), left = kOne - right, down = kOne - up;
    return {left * down, right * down, left * up, right * up};
  }

  int32_t x;
  int32_t y;
};

/// A pixel and its right neighbour, a word to each, with the first plane lowest. Bytes beyond the planes hold anything.
template <int Planes>
std::array<uint32_t, 2> pixelPairAt(const uint8_t* pixel) {
  static_assert(std::endian::native == std::endian::little);
  // With three planes the two loads overlap, so as not to read beyond the pair.
  std::conditional_t<Planes == 1, uint8_t, uint32_t> head, tail;
  constexpr int kOverlap = sizeof tail - Planes;
  std::memcpy(&head, pixel, sizeof head);
  std::memcpy(&tail, pixel + Planes - kOverlap, sizeof tail);
  return {head, uint32_t{tail} >> 8 * kOverlap};
}

}  // namespace zeb
