// Weighing the table gaussian's taps, 32 samples at a time in 256-bit integer lanes.
//
// The taps are symmetric, so the samples at distances d and -d are added first, and two such sums are weighed by one
// multiply-add of 16-bit lanes into 32 bits. Four lines' bytes are interleaved into groups of four: one byte
// multiply-add by ones turns a group into the two sums, side by side, and a second one weighs both. The sums stay
// exact, so the floor of a 256th, the tent and the reciprocal give the same bytes as the plain form, which finishes
// the samples short of a whole vector.

#include "blur/gaussian_taps.h"

#ifdef ZEB_AVX2_ROUTINES

#include <immintrin.h>

#include <array>
#include <utility>

namespace zeb {
namespace {

__attribute__((target("avx2"))) inline __m256i load(const uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// 32 samples at a time, whose four groups of eight are held in the lanes' order: the k-th accumulator has samples
// 4k to 4k + 3 in its lower half and 16 + 4k to 16 + 4k + 3 in its upper one, which the packing at the end undoes.
template <int LastTap>
__attribute__((target("avx2"))) size_t weighInLanes(uint8_t* out, size_t count, const uint32_t* tent,
                                                    const uint8_t* const* lines, const TapWeights& weights) {
  constexpr int kCouples = LastTap / 2 + 1;
  __m256i coupled[kCouples];
  for (int c = 0; c < kCouples; ++c) {
    const int outer = 2 * c + 1 <= LastTap ? weights.taps[2 * c + 1] : 0;
    coupled[c] = _mm256_set1_epi32(
        static_cast<int32_t>(static_cast<uint32_t>(outer) << 16 | static_cast<uint16_t>(weights.taps[2 * c])));
  }
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi8(1);
  const __m256i reciprocal = _mm256_set1_epi32(static_cast<int32_t>(weights.reciprocal));

  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i sums[4] = {zero, zero, zero, zero};
#pragma GCC unroll 11
    for (int c = 0; c < kCouples; ++c) {
      const int inner = 2 * c, outer = 2 * c + 1;
      const __m256i a = load(lines[LastTap - inner] + i), b = inner == 0 ? zero : load(lines[LastTap + inner] + i);
      const __m256i e = outer <= LastTap ? load(lines[LastTap - outer] + i) : zero;
      const __m256i f = outer <= LastTap ? load(lines[LastTap + outer] + i) : zero;
      const __m256i low = _mm256_unpacklo_epi8(a, b), high = _mm256_unpackhi_epi8(a, b);
      const __m256i lowOuter = _mm256_unpacklo_epi8(e, f), highOuter = _mm256_unpackhi_epi8(e, f);
      const __m256i groups[4] = {_mm256_unpacklo_epi16(low, lowOuter), _mm256_unpackhi_epi16(low, lowOuter),
                                 _mm256_unpacklo_epi16(high, highOuter), _mm256_unpackhi_epi16(high, highOuter)};
      for (int k = 0; k < 4; ++k) {
        const __m256i pairs = _mm256_maddubs_epi16(groups[k], ones);
        sums[k] = _mm256_add_epi32(sums[k], _mm256_madd_epi16(pairs, coupled[c]));
      }
    }
    __m256i finished[4];
    for (int k = 0; k < 4; ++k) {
      __m256i total = _mm256_srai_epi32(sums[k], 8);
      if (tent) {
        const uint32_t* at = tent + i + 4 * k;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
        total = _mm256_add_epi32(total, _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1));
      }
      finished[k] = _mm256_srli_epi32(_mm256_mullo_epi32(total, reciprocal), 24);
    }
    const __m256i words = _mm256_packus_epi32(finished[0], finished[1]);
    const __m256i moreWords = _mm256_packus_epi32(finished[2], finished[3]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(words, moreWords));
  }
  return i;
}

using Lanes = size_t (*)(uint8_t*, size_t, const uint32_t*, const uint8_t* const*, const TapWeights&);

template <size_t... LastTaps>
constexpr std::array<Lanes, sizeof...(LastTaps)> lanesFor(std::index_sequence<LastTaps...>) {
  return {weighInLanes<int(LastTaps)>...};
}

// By the last tap; the first entry, for none, is never used.
constexpr std::array<Lanes, kGreatestLastTap + 1> kLanes = lanesFor(std::make_index_sequence<kGreatestLastTap + 1>());

}  // namespace

void weighTapsInAvx2(uint8_t* out, size_t count, const uint32_t* tent, const uint8_t* const* lines,
                     const TapWeights& weights) {
  const size_t done = kLanes[weights.lastTap](out, count, tent, lines, weights);
  weighTapsPlainly(out, done, count, tent, lines, weights);
}

}  // namespace zeb

#endif
