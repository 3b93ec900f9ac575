#pragma once

#include <zebplatform/support/vector_paths.h>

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

/// The two forms of each that `medianOfNine` chooses between, which give the same bytes.
void medianOfNinePlainly(std::span<uint8_t> out, const uint8_t* below, const uint8_t* middle, const uint8_t* above,
                         int planes);
void medianOfNinePlainly(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& middle,
                         const RowInPlace& above, int planes);
#ifdef ZEB_AVX2_ROUTINES
void medianOfNineInAvx2(std::span<uint8_t> out, const uint8_t* below, const uint8_t* middle, const uint8_t* above,
                        int planes);
void medianOfNineInAvx2(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& middle,
                        const RowInPlace& above, int planes);
#endif

/// Rows in place by a form for rows that can be read beyond both ends: what lies near the ends is copied together
/// with the pixels beside it, and the rest of a long row is read where it lies.
using MediansOfPadded = void (*)(std::span<uint8_t>, const uint8_t*, const uint8_t*, const uint8_t*, int);
void mediansOfCopies(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& middle, const RowInPlace& above,
                     int planes, MediansOfPadded medians);

}  // namespace zeb
