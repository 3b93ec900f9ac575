// The 3 x 3 medians with each column sorted once for the three windows that hold it: a vector of 32 sorted columns,
// and the next one, give the columns one and two pixels further on by a byte shift across the pair, in registers. The
// medians are those of the plain form, which takes rows shorter than a vector and pixels of more than four samples.

#include "arithmetic/median.h"

#ifdef ZEB_AVX2_ROUTINES

#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace zeb {
namespace {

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
  if (count < kWidth) return medianOfNinePlainly(std::span(out, count), below, middle, above, Planes);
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

}  // namespace

void medianOfNineInAvx2(std::span<uint8_t> out, const uint8_t* below, const uint8_t* middle, const uint8_t* above,
                        int planes) {
  using Medians = void (*)(uint8_t*, std::ptrdiff_t, const uint8_t*, const uint8_t*, const uint8_t*);
  static constexpr Medians kByPlanes[] = {mediansOfPadded<1>, mediansOfPadded<2>, mediansOfPadded<3>,
                                          mediansOfPadded<4>};
  if (planes < 1 || planes > 4) return medianOfNinePlainly(out, below, middle, above, planes);
  kByPlanes[planes - 1](out.data(), std::ssize(out), below, middle, above);
}

void medianOfNineInAvx2(std::span<uint8_t> out, const RowInPlace& below, const RowInPlace& middle,
                        const RowInPlace& above, int planes) {
  using Medians = void (*)(uint8_t*, std::ptrdiff_t, const RowInPlace&, const RowInPlace&, const RowInPlace&);
  static constexpr Medians kByPlanes[] = {mediansInPlace<1>, mediansInPlace<2>, mediansInPlace<3>, mediansInPlace<4>};
  if (planes < 1 || planes > 4 || std::ssize(out) < 64) {
    return mediansOfCopies(out, below, middle, above, planes, medianOfNineInAvx2);
  }
  kByPlanes[planes - 1](out.data(), std::ssize(out), below, middle, above);
}

}  // namespace zeb

#endif
