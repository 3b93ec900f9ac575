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
#include <array>
#include <cstddef>
#include <cstring>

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

ZEB_AVX2 Columns sorted(__m256i a, __m256i b, __m256i c) {
  const __m256i low = _mm256_min_epu8(a, b), high = _mm256_max_epu8(a, b);
  return {_mm256_min_epu8(low, c), _mm256_max_epu8(low, _mm256_min_epu8(high, c)), _mm256_max_epu8(high, c)};
}

ZEB_AVX2 Columns sortedAt(const uint8_t* below, const uint8_t* middle, const uint8_t* above, std::ptrdiff_t i) {
  return sorted(load(below + i), load(middle + i), load(above + i));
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

// Three rows that can be read for a pixel beyond both ends.
template <int Planes>
struct Padded {
  const uint8_t *below, *middle, *above;

  ZEB_AVX2 Columns at(std::ptrdiff_t i) const { return sortedAt(below, middle, above, i); }
  ZEB_AVX2 Columns first() const { return at(-Planes); }
  ZEB_AVX2 Columns last(std::ptrdiff_t count) const { return at(count - 32 + Planes); }
};

// Three rows that lie apart from the pixels beside them, which are shifted into the vectors at the ends.
template <int Planes>
struct InPlace {
  const RowInPlace &below, &middle, &above;

  ZEB_AVX2 Columns at(std::ptrdiff_t i) const { return sortedAt(below.samples, middle.samples, above.samples, i); }
  ZEB_AVX2 Columns first() const { return sorted(withBefore(below), withBefore(middle), withBefore(above)); }
  ZEB_AVX2 Columns last(std::ptrdiff_t count) const {
    return sorted(withAfter(below, count), withAfter(middle, count), withAfter(above, count));
  }

  ZEB_AVX2 static __m256i withBefore(const RowInPlace& row) {
    const __m256i samples = load(row.samples);
    const __m256i up = _mm256_alignr_epi8(samples, _mm256_permute2x128_si256(samples, samples, 0x08), 16 - Planes);
    const __m128i pixel = _mm_srli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.before)), 8 - Planes);
    return _mm256_or_si256(up, _mm256_zextsi128_si256(pixel));
  }

  ZEB_AVX2 static __m256i withAfter(const RowInPlace& row, std::ptrdiff_t count) {
    const __m256i samples = load(row.samples + count - 32);
    const __m256i down = _mm256_alignr_epi8(_mm256_permute2x128_si256(samples, samples, 0x81), samples, Planes);
    const __m128i pixel = _mm_slli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.after)), 16 - Planes);
    return _mm256_or_si256(down, _mm256_inserti128_si256(_mm256_setzero_si256(), pixel, 1));
  }
};

// A row of at least 64 samples. Each step sorts the columns 32 further on, which must lie within the row.
template <int Planes, class Rows>
__attribute__((target("avx2"))) void mediansInRegisters(uint8_t* out, std::ptrdiff_t count, const Rows& rows) {
  constexpr std::ptrdiff_t kWidth = 32;
  std::ptrdiff_t i = 0;
  Columns first = rows.first();
  for (; i + 2 * kWidth - Planes <= count; i += kWidth) {
    const Columns second = rows.at(i + kWidth - Planes);
    const Columns centre{shifted<Planes>(first.low, second.low), shifted<Planes>(first.middle, second.middle),
                         shifted<Planes>(first.high, second.high)};
    const Columns right{shifted<2 * Planes>(first.low, second.low), shifted<2 * Planes>(first.middle, second.middle),
                        shifted<2 * Planes>(first.high, second.high)};
    store(out + i, medianOf(first, centre, right));
    first = second;
  }
  // What is left sorts its columns for each window, and the last vector, which ends at the row's end and overlaps
  // what is done, takes the pixels beyond it.
  for (; i < count - kWidth; i += kWidth) {
    const std::ptrdiff_t at = std::min(i, count - kWidth - Planes);
    store(out + at, medianOf(rows.at(at - Planes), rows.at(at), rows.at(at + Planes)));
  }
  const std::ptrdiff_t last = count - kWidth;
  store(out + last, medianOf(rows.at(last - Planes), rows.at(last), rows.last(count)));
}

// A shorter row, in vectors that may overlap.
template <int Planes>
__attribute__((target("avx2"))) void mediansOfShortRow(uint8_t* out, std::ptrdiff_t count, const uint8_t* below,
                                                       const uint8_t* middle, const uint8_t* above) {
  constexpr std::ptrdiff_t kWidth = 32;
  if (count < kWidth) return mediansPlainly(out, count, below, middle, above, Planes);
  const Padded<Planes> rows{below, middle, above};
  for (std::ptrdiff_t i = 0; i < count; i += kWidth) {
    const std::ptrdiff_t at = std::min(i, count - kWidth);
    store(out + at, medianOf(rows.at(at - Planes), rows.at(at), rows.at(at + Planes)));
  }
}

template <int Planes>
__attribute__((target("avx2"))) void mediansOfPadded(uint8_t* out, std::ptrdiff_t count, const uint8_t* below,
                                                     const uint8_t* middle, const uint8_t* above) {
  if (count < 64) return mediansOfShortRow<Planes>(out, count, below, middle, above);
  mediansInRegisters<Planes>(out, count, Padded<Planes>{below, middle, above});
}

template <int Planes>
__attribute__((target("avx2"))) void mediansInPlace(uint8_t* out, std::ptrdiff_t count, const RowInPlace& below,
                                                    const RowInPlace& middle, const RowInPlace& above) {
  mediansInRegisters<Planes>(out, count, InPlace<Planes>{below, middle, above});
}

const bool kHasAvx2 = hasAvx2();

#endif

}  // namespace

void medianOfNine(std::span<uint8_t> out, const uint8_t* below, const uint8_t* middle, const uint8_t* above,
                  int planes) {
#ifdef ZEB_AVX2_ROUTINES
  using Medians = void (*)(uint8_t*, std::ptrdiff_t, const uint8_t*, const uint8_t*, const uint8_t*);
  static constexpr Medians kByPlanes[] = {mediansOfPadded<1>, mediansOfPadded<2>, mediansOfPadded<3>,
                                          mediansOfPadded<4>};
  if (kHasAvx2 && planes >= 1 && planes <= 4) {
    return kByPlanes[planes - 1](out.data(), std::ssize(out), below, middle, above);
  }
#endif
  mediansPlainly(out.data(), std::ssize(out), below, middle, above, planes);
}

// Elsewhere, the rows are copied with the pixels beside them, into a buffer that is at hand for a short row and for
// each end of a long one; the rest of a long row is read where it lies.
void medianOfNine(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& middle, const RowInPlace& above,
                  int planes) {
  constexpr std::ptrdiff_t kEnd = 32, kSide = sizeof(RowInPlace::before);
  const std::ptrdiff_t count = std::ssize(out);
#ifdef ZEB_AVX2_ROUTINES
  using Medians = void (*)(uint8_t*, std::ptrdiff_t, const RowInPlace&, const RowInPlace&, const RowInPlace&);
  static constexpr Medians kByPlanes[] = {mediansInPlace<1>, mediansInPlace<2>, mediansInPlace<3>, mediansInPlace<4>};
  if (kHasAvx2 && planes >= 1 && planes <= 4 && count >= 2 * kEnd) {
    return kByPlanes[planes - 1](out.data(), count, below, middle, above);
  }
#endif
  const std::array<const RowInPlace*, 3> rows{&below, &middle, &above};
  std::array<std::array<uint8_t, kSide + 2 * kEnd + kSide>, 3> copies;
  if (count <= 2 * kEnd) {
    for (size_t k = 0; k < rows.size(); ++k) {
      uint8_t* copy = copies[k].data();
      std::memcpy(copy, rows[k]->before, kSide);
      std::memcpy(copy + kSide, rows[k]->samples, count);
      std::memcpy(copy + kSide + count, rows[k]->after, kSide);
    }
    return medianOfNine(out, copies[0].data() + kSide, copies[1].data() + kSide, copies[2].data() + kSide, planes);
  }

  for (size_t k = 0; k < rows.size(); ++k) {
    std::memcpy(copies[k].data(), rows[k]->before, kSide);
    std::memcpy(copies[k].data() + kSide, rows[k]->samples, 2 * kEnd);
  }
  medianOfNine(out.first(kEnd), copies[0].data() + kSide, copies[1].data() + kSide, copies[2].data() + kSide, planes);

  medianOfNine(out.subspan(kEnd, count - 2 * kEnd), below.samples + kEnd, middle.samples + kEnd, above.samples + kEnd,
               planes);

  for (size_t k = 0; k < rows.size(); ++k) {
    std::memcpy(copies[k].data(), rows[k]->samples + count - 2 * kEnd, 2 * kEnd);
    std::memcpy(copies[k].data() + 2 * kEnd, rows[k]->after, kSide);
  }
  medianOfNine(out.last(kEnd), copies[0].data() + kEnd, copies[1].data() + kEnd, copies[2].data() + kEnd, planes);
}

}  // namespace zeb
