#pragma once

#include <cstdint>
#include <span>

#include "engine/padded_rows.h"

namespace zeb {

/// These pass by value: in a loop, the references of `std::min` and `std::max` would turn into branches.
constexpr uint8_t lower(uint8_t a, uint8_t b) { return a < b ? a : b; }
constexpr uint8_t higher(uint8_t a, uint8_t b) { return a < b ? b : a; }
constexpr uint8_t distance(uint8_t a, uint8_t b) { return higher(a, b) - lower(a, b); }
constexpr uint8_t middleOf(uint8_t a, uint8_t b, uint8_t c) { return higher(lower(a, b), lower(higher(a, b), c)); }

/// The 3 x 3 medians of a row of byte samples. The three source rows start under `out`, do not overlap it, and can be
/// read for one pixel (`planes` samples) beyond both ends, as `PaddedRows` with a margin of 1 can.
void medianOfNine(std::span<uint8_t> out, const uint8_t* below, const uint8_t* middle, const uint8_t* above,
                  int planes);

/// The same, of rows that lie apart from the pixels beside them.
void medianOfNine(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& middle, const RowInPlace& above,
                  int planes);

}  // namespace zeb
