// With each of a window's columns sorted, its median is the middle one of three: the largest of the columns' lows, the
// middle of their middles and the smallest of their highs. That takes only minima and maxima, which vectorise.
//
// Where the processor has 256-bit byte shuffles, each column is sorted once for the three windows that hold it: a
// vector of 32 sorted columns, and the next one, give the columns one and two pixels further on by a byte shift across
// the pair, in registers. The plain loop sorts each column for each window, which the compiler vectorises as it is;
// sorted into memory instead, the shifted reads of what was just stored cost more than the sorting saved.

#include "arithmetic/median.h"

#include <zebplatform/support/hot_loop.h>

#include <algorithm>
#include <cstddef>

#ifdef ZEB_AVX2_ROUTINES
#include <immintrin.h>
#endif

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

#ifdef ZEB_AVX2_ROUTINES

#define ZEB_AVX2 __attribute__((target("avx2"), always_inline)) inline

struct Columns {
  __m256i low, middle, high;
};

ZEB_AVX2 __m256i load(const uint8_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }

ZEB_AVX2 void store(uint8_t* at, __m256i bytes) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), bytes); }

ZEB_AVX2 __m256i middleOf3(__m256i a, __m256i b, __m256i c) {
  return _mm256_max_epu8(_mm256_min_epu8(a, b), _mm256_min_epu8(_mm256_max_epu8(a, b), c));
}

ZEB_AVX2 Columns sortedAt(const uint8_t* below, const uint8_t* middle, const uint8_t* above, std::ptrdiff_t i) {
  const __m256i a = load(below + i), b = load(middle + i), c = load(above + i);
  const __m256i low = _mm256_min_epu8(a, b), high = _mm256_max_epu8(a, b);
  return {_mm256_min_epu8(low, c), _mm256_max_epu8(low, _mm256_min_epu8(high, c)), _mm256_max_epu8(high, c)};
}

// The 32 bytes that start `Shift` bytes into `first`, with `second` following it.
template <int Shift>
ZEB_AVX2 __m256i shifted(__m256i first, __m256i second) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(first, second, 0x21), first, Shift);
}

ZEB_AVX2 __m256i medianOf(const Columns& left, const Columns& centre, const Columns& right) {
  const __m256i highestLow = _mm256_max_epu8(_mm256_max_epu8(left.low, centre.low), right.low);
  const __m256i lowestHigh = _mm256_min_epu8(_mm256_min_epu8(left.high, centre.high), right.high);
  return middleOf3(highestLow, middleOf3(left.middle, centre.middle, right.middle), lowestHigh);
}

template <int Planes>
__attribute__((target("avx2"))) void mediansInRegisters(uint8_t* out, std::ptrdiff_t count, const uint8_t* below,
                                                        const uint8_t* middle, const uint8_t* above) {
  constexpr std::ptrdiff_t kWidth = 32;
  if (count < kWidth) return mediansPlainly(out, count, below, middle, above, Planes);

  // Each step sorts the columns 32 further on; the next vector's columns must lie within a pixel of the row's end.
  std::ptrdiff_t i = 0;
  Columns first = sortedAt(below, middle, above, -Planes);
  for (; i + 2 * kWidth - 2 * Planes <= count; i += kWidth) {
    const Columns second = sortedAt(below, middle, above, i + kWidth - Planes);
    const Columns centre{shifted<Planes>(first.low, second.low), shifted<Planes>(first.middle, second.middle),
                         shifted<Planes>(first.high, second.high)};
    const Columns right{shifted<2 * Planes>(first.low, second.low), shifted<2 * Planes>(first.middle, second.middle),
                        shifted<2 * Planes>(first.high, second.high)};
    store(out + i, medianOf(first, centre, right));
    first = second;
  }
  // What is left, at most two vectors, sorts its columns for each window; the last vector ends at the row's end,
  // overlapping what is done.
  for (; i < count; i += kWidth) {
    const std::ptrdiff_t at = std::min(i, count - kWidth);
    store(out + at, medianOf(sortedAt(below, middle, above, at - Planes), sortedAt(below, middle, above, at),
                             sortedAt(below, middle, above, at + Planes)));
  }
}

using Medians = void (*)(uint8_t*, std::ptrdiff_t, const uint8_t*, const uint8_t*, const uint8_t*);

const bool kHasAvx2 = hasAvx2();

#endif

}  // namespace

void medianOfNine(std::span<uint8_t> out, const uint8_t* below, const uint8_t* middle, const uint8_t* above,
                  int planes) {
#ifdef ZEB_AVX2_ROUTINES
  if (kHasAvx2 && planes >= 1 && planes <= 4) {
    static constexpr Medians kByPlanes[] = {mediansInRegisters<1>, mediansInRegisters<2>, mediansInRegisters<3>,
                                            mediansInRegisters<4>};
    return kByPlanes[planes - 1](out.data(), std::ssize(out), below, middle, above);
  }
#endif
  mediansPlainly(out.data(), std::ssize(out), below, middle, above, planes);
}

}  // namespace zeb
