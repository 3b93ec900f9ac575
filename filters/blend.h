// Ways to combine filtered byte samples with their source. Weights are in 256ths, and blends are rounded down.
#pragma once

#include <cstdint>
#include <span>

namespace zeb {

inline constexpr int kFullWeight = 256;

constexpr int weightOfPercent(int percent) { return percent * kFullWeight / 100; }

/// `from`, moved towards `to` by `weight`.
constexpr uint8_t blended(int from, int to, int weight) {
  return static_cast<uint16_t>(from * (kFullWeight - weight) + to * weight) >> 8;
}

/// Replaces a row by `source` moved towards it.
void blendRow(std::span<uint8_t> row, const uint8_t* source, int weight);

/// Puts `source` back where the row differs from it by no more than `tolerance`, which is at most 255.
void undoSmallChanges(std::span<uint8_t> row, const uint8_t* source, int tolerance);

}  // namespace zeb
