#pragma once

#include <cstdint>

namespace catalog {

/// A number from 0 to 1 for each point of the whole-numbered grid.
inline float scatter(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ h >> 13) * 1274126177u;
  return static_cast<float>((h ^ h >> 16) & 0xFFFF) / 0xFFFF;
}

}  // namespace catalog
