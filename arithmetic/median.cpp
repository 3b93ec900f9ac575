// With each of a window's columns sorted, its median is the middle one of three: the largest of the columns' lows, the
// middle of their middles and the smallest of their highs. That takes only minima and maxima, which vectorise.

#include "arithmetic/median.h"

#include <zebplatform/support/hot_loop.h>

#include <cstddef>

namespace zeb {
namespace {

struct Sorted {
  Sorted(uint8_t a, uint8_t b, uint8_t c)
      : low(lower(lower(a, b), c)), middle(middleOf(a, b, c)), high(higher(higher(a, b), c)) {}

  uint8_t low, middle, high;
};

ZEB_HOT_LOOP void medians(uint8_t* __restrict out, std::ptrdiff_t count, const uint8_t* below, const uint8_t* middle,
                          const uint8_t* above, int planes) {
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

void medianOfNine(std::span<uint8_t> out, const uint8_t* below, const uint8_t* middle, const uint8_t* above,
                  int planes) {
  medians(out.data(), std::ssize(out), below, middle, above, planes);
}

}  // namespace zeb
