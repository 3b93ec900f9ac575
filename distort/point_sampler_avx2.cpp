// Blending the pixels around positions four at a time: each pair of neighbours in a row is one 8-byte load, the bytes
// of a plane are set side by side with their two weights along x, and one multiply-add along x and one along y give
// each plane's exact sum, the same integers as the plain form adds. The plain form takes the positions after the last
// whole four.

#include "distort/point_sampler.h"

#ifdef ZEB_AVX2_ROUTINES

#include <immintrin.h>

namespace zeb {
namespace {

// Blends whole fours of easy positions, as long as all four are easy, and answers how many it did. Rows of three planes
// read their pairs of neighbours as 8 bytes: the lower row two bytes beyond the pair, which lie in the row above, and
// the upper row two bytes before it, which lie in the row below, so that nothing outside the tile is read.
template <int Planes>
__attribute__((target("avx2"))) size_t blendEasyFours(const ConstBlock& easy, std::span<const Position> positions,
                                                      uint8_t* out) {
  static_assert(Planes == 3 || Planes == 4);
  if (easy.rect.width() <= 0 || easy.rect.height() <= 0) return 0;
  constexpr int kUpperShift = Planes == 3 ? 2 : 0;
  const __m256i origin = _mm256_set1_epi64x(uint64_t{uint32_t(easy.rect.bottom)} << 32 | uint32_t(easy.rect.left));
  const __m256i last =
      _mm256_set1_epi64x(uint64_t{uint32_t(easy.rect.height() - 1)} << 32 | uint32_t(easy.rect.width() - 1));
  const __m256i fraction = _mm256_set1_epi32(kFractionMask), whole = _mm256_set1_epi32(kWholePixel);
  const __m256i stride = _mm256_set1_epi64x(easy.stride), planes = _mm256_set1_epi64x(Planes);
  // Each plane's two neighbours side by side, in each 8-byte half.
  const __m256i lowerPlanes = Planes == 3 ? _mm256_setr_epi8(0, 3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1, 0,
                                                             3, 1, 4, 2, 5, -1, -1, 8, 11, 9, 12, 10, 13, -1, -1)
                                          : _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4,
                                                             1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i upperPlanes = Planes == 3 ? _mm256_setr_epi8(2, 5, 3, 6, 4, 7, -1, -1, 10, 13, 11, 14, 12, 15, -1, -1,
                                                             2, 5, 3, 6, 4, 7, -1, -1, 10, 13, 11, 14, 12, 15, -1, -1)
                                          : lowerPlanes;
  // The weights along x as byte pairs, four times for each of two pixels.
  const __m256i acrossPairs =
      _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9);
  const __m128i threeOfFour = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);

  size_t done = 0;
  for (; done + 4 <= positions.size(); done += 4) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&positions[done]));
    const __m256i offset = _mm256_sub_epi32(_mm256_srai_epi32(at, kFractionBits), origin);
    // Unsigned, so that what lies below or left of the block is far beyond it too.
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(offset, last), last)) != -1) break;
    const __m256i bytes =
        _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(offset, 32), stride), _mm256_mul_epu32(offset, planes));
    alignas(32) int64_t starts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(starts), bytes);
    __m128i lower[4], upper[4];
    for (int k = 0; k < 4; ++k) {
      const uint8_t* pixel = easy.data + starts[k];
      lower[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel));
      upper[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixel + easy.stride - kUpperShift));
    }
    const __m256i lowerRow = _mm256_shuffle_epi8(
        _mm256_set_m128i(_mm_unpacklo_epi64(lower[2], lower[3]), _mm_unpacklo_epi64(lower[0], lower[1])), lowerPlanes);
    const __m256i upperRow = _mm256_shuffle_epi8(
        _mm256_set_m128i(_mm_unpacklo_epi64(upper[2], upper[3]), _mm_unpacklo_epi64(upper[0], upper[1])), upperPlanes);

    // In each position's x word the weights along x as bytes, and in its y word those along y as words.
    const __m256i beyond = _mm256_and_si256(at, fraction), before = _mm256_sub_epi32(whole, beyond);
    const __m256i acrossWeights =
        _mm256_shuffle_epi8(_mm256_or_si256(before, _mm256_slli_epi32(beyond, 8)), acrossPairs);
    const __m256i upWeights = _mm256_or_si256(before, _mm256_slli_epi32(beyond, 16));
    const __m256i lowerSums = _mm256_maddubs_epi16(lowerRow, acrossWeights);
    const __m256i upperSums = _mm256_maddubs_epi16(upperRow, acrossWeights);
    const __m256i even =
        _mm256_madd_epi16(_mm256_unpacklo_epi16(lowerSums, upperSums), _mm256_shuffle_epi32(upWeights, 0x55));
    const __m256i odd =
        _mm256_madd_epi16(_mm256_unpackhi_epi16(lowerSums, upperSums), _mm256_shuffle_epi32(upWeights, 0xFF));
    const __m256i words =
        _mm256_packs_epi32(_mm256_srli_epi32(even, 2 * kFractionBits), _mm256_srli_epi32(odd, 2 * kFractionBits));
    const __m128i pixels = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0b1000));
    uint8_t* to = out + done * Planes;
    if constexpr (Planes == 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), pixels);
    } else {
      const __m128i packed = _mm_shuffle_epi8(pixels, threeOfFour);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to), packed);
      _mm_storeu_si32(to + 8, _mm_srli_si128(packed, 8));
    }
  }
  return done;
}

}  // namespace

template <int Planes>
size_t blendEasyInAvx2(const ConstBlock& easy, std::span<const Position> positions, uint8_t* out) {
  const size_t done = blendEasyFours<Planes>(easy, positions, out);
  return done + blendEasyPlainly<Planes>(easy, positions.subspan(done), out + done * Planes);
}
template size_t blendEasyInAvx2<3>(const ConstBlock&, std::span<const Position>, uint8_t*);
template size_t blendEasyInAvx2<4>(const ConstBlock&, std::span<const Position>, uint8_t*);

}  // namespace zeb

#endif
