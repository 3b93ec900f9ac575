// Passing bytes through a table of 256, thirty-two at a time with byte shuffles.
//
// A shuffle looks up sixteen entries at once by the low four bits of each index, and gives 0 where the index has its
// top bit set. So the table is taken as two halves of eight rows of sixteen. Within a half, the index plus
// 128 - 16 k (with saturation) keeps its top bit clear just for the indices of the rows below k; if row k's shuffle
// holds row k - 1 with row k taken away by exclusive or (and the last, row 7 itself), the shuffles for k = 1 to 8
// together leave exactly the row of the index. The other half's indices saturate and give 0, until the top bit is
// flipped for the second half. The bytes short of a whole vector at the end are looked up plainly.

#include "tone/byte_table.h"

#ifdef ZEB_AVX2_ROUTINES

#include <immintrin.h>

namespace zeb {

__attribute__((target("avx2"))) void translateBytesInAvx2(std::span<uint8_t> out, std::span<const uint8_t> in,
                                                          const uint8_t* table) {
  constexpr int kRows = 8, kRowSize = 16;
  __m256i shuffles[2][kRows];
  for (int half = 0; half < 2; ++half) {
    const uint8_t* rows = table + half * kRows * kRowSize;
    for (int k = 0; k < kRows; ++k) {
      const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + k * kRowSize));
      const __m128i next = k + 1 < kRows ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + (k + 1) * kRowSize))
                                         : _mm_setzero_si128();
      shuffles[half][k] = _mm256_broadcastsi128_si256(_mm_xor_si128(row, next));
    }
  }
  const __m256i topBit = _mm256_set1_epi8(static_cast<char>(0x80)), firstStep = _mm256_set1_epi8(128 - 16);
  const __m256i step = _mm256_set1_epi8(16);
  const size_t count = in.size();
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in.data() + i));
    __m256i found = _mm256_setzero_si256();
    for (int half = 0; half < 2; ++half) {
      __m256i index = _mm256_adds_epu8(half ? _mm256_xor_si256(bytes, topBit) : bytes, firstStep);
      for (int k = 0; k < kRows; ++k) {
        found = _mm256_xor_si256(found, _mm256_shuffle_epi8(shuffles[half][k], index));
        index = _mm256_sub_epi8(index, step);
      }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.data() + i), found);
  }
  translateBytesPlainly(out.subspan(i), in.subspan(i), table);
}

}  // namespace zeb

#endif
