// With each of a window's columns sorted, its median is the middle one of three: the largest of the columns' lows, the
// middle of their middles and the smallest of their highs. That takes only minima and maxima, which vectorise.
//
// The plain form sorts each column for each window, which the compiler vectorises as it is; sorted into memory
// instead, the shifted reads of what was just stored cost more than the sorting saved. Processors with AVX2 keep the
// sorted columns in registers, in median_avx2.cpp.

#include "arithmetic/median.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace zeb {
namespace {

struct Sorted {
  Sorted(uint8_t a, uint8_t b, uint8_t c)
      : low(lower(lower(a, b), c)), middle(middleOf(a, b, c)), high(higher(higher(a, b), c)) {}

  uint8_t low, middle, high;
};

ZEB_HOT_LOOP void mediansPlainly(uint8_t* __restrict out, std::ptrdiff_t count, const uint8_t* below,
                                 const uint8_t* middle, const uint8_t* above, int planes) {
  const auto column = [&](std::ptrdiff_t i) { return Sorted(below[i], middle[i], above[i]); };
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const Sorted left = column(i - planes), centre = column(i), right = column(i + planes);
    out[i] =
        Sorted(Sorted(left.low, centre.low, right.low).high, Sorted(left.middle, centre.middle, right.middle).middle,
               Sorted(left.high, centre.high, right.high).low)
            .middle;
  }
}

}  // namespace

void medianOfNinePlainly(std::span<uint8_t> out, const uint8_t* below, const uint8_t* middle, const uint8_t* above,
                         int planes) {
  mediansPlainly(out.data(), std::ssize(out), below, middle, above, planes);
}

void medianOfNinePlainly(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& middle,
                         const RowInPlace& above, int planes) {
  mediansOfCopies(out, below, middle, above, planes, medianOfNinePlainly);
}

// The copies are at hand for a short row and for each end of a long one.
void mediansOfCopies(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& middle, const RowInPlace& above,
                     int planes, MediansOfPadded medians) {
  constexpr std::ptrdiff_t kEnd = 32, kSide = sizeof(RowInPlace::before);
  const std::ptrdiff_t count = std::ssize(out);
  const std::array<const RowInPlace*, 3> rows{&below, &middle, &above};
  std::array<std::array<uint8_t, kSide + 2 * kEnd + kSide>, 3> copies;
  if (count <= 2 * kEnd) {
    for (size_t k = 0; k < rows.size(); ++k) {
      uint8_t* copy = copies[k].data();
      std::memcpy(copy, rows[k]->before, kSide);
      std::memcpy(copy + kSide, rows[k]->samples, count);
      std::memcpy(copy + kSide + count, rows[k]->after, kSide);
    }
    return medians(out, copies[0].data() + kSide, copies[1].data() + kSide, copies[2].data() + kSide, planes);
  }

  for (size_t k = 0; k < rows.size(); ++k) {
    std::memcpy(copies[k].data(), rows[k]->before, kSide);
    std::memcpy(copies[k].data() + kSide, rows[k]->samples, 2 * kEnd);
  }
  medians(out.first(kEnd), copies[0].data() + kSide, copies[1].data() + kSide, copies[2].data() + kSide, planes);

  medians(out.subspan(kEnd, count - 2 * kEnd), below.samples + kEnd, middle.samples + kEnd, above.samples + kEnd,
          planes);

  for (size_t k = 0; k < rows.size(); ++k) {
    std::memcpy(copies[k].data(), rows[k]->samples + count - 2 * kEnd, 2 * kEnd);
    std::memcpy(copies[k].data() + 2 * kEnd, rows[k]->after, kSide);
  }
  medians(out.last(kEnd), copies[0].data() + kEnd, copies[1].data() + kEnd, copies[2].data() + kEnd, planes);
}

void medianOfNine(std::span<uint8_t> out, const uint8_t* below, const uint8_t* middle, const uint8_t* above,
                  int planes) {
#ifdef ZEB_AVX2_ROUTINES
  if (usesAvx2Routines()) return medianOfNineInAvx2(out, below, middle, above, planes);
#endif
  medianOfNinePlainly(out, below, middle, above, planes);
}

void medianOfNine(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& middle, const RowInPlace& above,
                  int planes) {
#ifdef ZEB_AVX2_ROUTINES
  if (usesAvx2Routines()) return medianOfNineInAvx2(out, below, middle, above, planes);
#endif
  medianOfNinePlainly(out, below, middle, above, planes);
}

}  // namespace zeb
