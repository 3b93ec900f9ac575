// The scan filters' windows, the slow way.
#pragma once

#include <cstdlib>
#include <numeric>

#include "tests/support/picture.h"

namespace test {

inline int clampByte(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, 255)); }

inline Samples nineAround(const Picture& picture, int x, int y, int plane) {
  Samples window;
  for (int i = 0; i < 9; ++i) window.push_back(picture.clamped(x + i % 3 - 1, y + i / 3 - 1, plane));
  return window;
}

inline int sumOf(const Samples& samples) { return std::reduce(samples.begin(), samples.end()); }

/// The weighted sum of the window that ends at column x; `weights[|dy|][|dx|]`. The last column is never read.
inline int trailingSum(const Picture& picture, int x, int y, int plane, const std::vector<Samples>& weights) {
  const int radius = static_cast<int>(weights.size()) - 1;
  int sum = 0;
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const int column = std::min(x - radius + dx, picture.width - 2);
      sum += weights[std::abs(dy)][std::abs(dx)] * picture.clamped(column, y + dy, plane);
    }
  }
  return sum;
}

}  // namespace test
