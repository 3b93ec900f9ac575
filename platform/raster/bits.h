// Rows of one-bit pixels.
#pragma once

#include <cstdint>

namespace zeb {

// The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5.
inline bool bitAt(const uint8_t* row, int x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

inline void setBit(uint8_t* row, int x, bool value) {
  const unsigned mask = 0x80u >> (x % 8);
  row[x / 8] = static_cast<uint8_t>(value ? row[x / 8] | mask : row[x / 8] & ~mask);
}

}  // namespace zeb
