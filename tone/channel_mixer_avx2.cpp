// The channel mixer's integer step on 16-bit words, thirty-two pixels at a time in 256-bit registers. The sums are
// taken modulo 2^16, which gives them exactly since they fit; the quotient by 100 is a multiply by 41944 / 2^22, exact
// below 2^15.

#include "tone/channel_mixer.h"

#ifdef ZEB_AVX2_ROUTINES

#include <immintrin.h>

#include <algorithm>

namespace zeb {
namespace {

// What one output needs, in words of sixteen 16-bit lanes, and for its greys, of thirty-two bytes.
struct Lanes {
  __m256i weights[3], offset, near;
  bool greysSettled;
  __m256i movedGreys[2], greyStep;
};

__attribute__((target("avx2"))) Lanes lanesOf(const ChannelInWords& channel) {
  Lanes lanes;
  for (int plane = 0; plane < 3; ++plane) lanes.weights[plane] = _mm256_set1_epi16(channel.weights[plane]);
  lanes.offset = _mm256_set1_epi16(channel.offset);
  lanes.near = _mm256_set1_epi16(static_cast<int16_t>(channel.near));
  lanes.greysSettled = channel.greysSettled;
  for (int half = 0; half < 2; ++half) {
    const __m128i moved = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&channel.movedGreys[16 * half]));
    lanes.movedGreys[half] = _mm256_broadcastsi128_si256(moved);
  }
  lanes.greyStep = _mm256_set1_epi8(channel.greyStep);
  return lanes;
}

// For each byte v, whether bit v of the 256 in `bits` is set: a shuffle finds its byte, another its bit.
__attribute__((target("avx2"))) __m256i bitsAt(const __m256i (&bits)[2], __m256i v) {
  const __m256i byteAt = _mm256_and_si256(_mm256_srli_epi16(v, 3), _mm256_set1_epi8(31));
  const __m256i inSecond = _mm256_cmpgt_epi8(byteAt, _mm256_set1_epi8(15));
  const __m256i bytes =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(bits[0], byteAt), _mm256_shuffle_epi8(bits[1], byteAt), inSecond);
  const __m256i bitOfByte = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                                             32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i bit = _mm256_shuffle_epi8(bitOfByte, _mm256_and_si256(v, _mm256_set1_epi8(7)));
  return _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
}

// Sixteen results, and where their exact values lie next to a whole number, from sixteen samples of each plane.
__attribute__((target("avx2"))) __m256i mixSixteen(const Lanes& channel, const __m256i (&samples)[3], __m256i& near) {
  __m256i sum = channel.offset;
  for (int plane = 0; plane < 3; ++plane) {
    sum = _mm256_add_epi16(sum, _mm256_mullo_epi16(channel.weights[plane], samples[plane]));
  }
  const __m256i whole =
      _mm256_min_epi16(_mm256_max_epi16(sum, _mm256_set1_epi16(kLowestSum / 2)), _mm256_set1_epi16(kHighestSum));
  const __m256i quotient = _mm256_srli_epi16(_mm256_mulhi_epu16(whole, _mm256_set1_epi16(-23592)), 6);
  const __m256i remainder = _mm256_sub_epi16(whole, _mm256_mullo_epi16(quotient, _mm256_set1_epi16(100)));
  near = _mm256_cmpeq_epi16(remainder, channel.near);
  return _mm256_subs_epu16(quotient, _mm256_set1_epi16(1));
}

template <int Outputs>
__attribute__((target("avx2"))) void sumFor(const PixelBatch<uint8_t, 3>& batch, const MixerInWords& mixer,
                                            Sums<3>& sums) {
  const int count = batch.size();
  Lanes channels[Outputs];
  for (int output = 0; output < Outputs; ++output) channels[output] = lanesOf(mixer.channels[output]);
  std::array<std::array<uint32_t, kBatchSize / 32>, Outputs> near;
  for (int i = 0; i < count; i += 32) {
    __m256i samples[3], first[3], second[3];
    for (int plane = 0; plane < 3; ++plane) {
      samples[plane] = _mm256_load_si256(reinterpret_cast<const __m256i*>(&batch.plane(plane)[i]));
      first[plane] = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(samples[plane]));
      second[plane] = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(samples[plane], 1));
    }
    const __m256i greys =
        _mm256_and_si256(_mm256_cmpeq_epi8(samples[0], samples[1]), _mm256_cmpeq_epi8(samples[1], samples[2]));
    const bool anyGrey = _mm256_movemask_epi8(greys) != 0;
    for (int output = 0; output < Outputs; ++output) {
      const Lanes& channel = channels[output];
      __m256i firstNear, secondNear;
      const __m256i low = mixSixteen(channel, first, firstNear), high = mixSixteen(channel, second, secondNear);
      // Packing works within halves of the register; the shuffle puts the samples back in order.
      __m256i results = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
      __m256i flags = _mm256_permute4x64_epi64(_mm256_packs_epi16(firstNear, secondNear), 0xD8);
      if (anyGrey && channel.greysSettled) {
        const __m256i moved = _mm256_and_si256(greys, bitsAt(channel.movedGreys, samples[0]));
        results = _mm256_add_epi8(results, _mm256_and_si256(moved, channel.greyStep));
        flags = _mm256_andnot_si256(greys, flags);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(&sums.results[output][i]), results);
      near[output][i / 32] = static_cast<uint32_t>(_mm256_movemask_epi8(flags));
    }
  }
  // Past the batch's end the planes hold nothing of its.
  for (int output = 0; output < Outputs; ++output) {
    for (int word = 0; word < kBatchSize / 64; ++word) {
      const int from = word * 64;
      const uint64_t bits = from + 32 < count ? uint64_t{near[output][2 * word + 1]} << 32 | near[output][2 * word]
                            : from < count    ? near[output][2 * word]
                                              : 0;
      sums.near[output][word] = from + 64 <= count ? bits : bits & ((uint64_t{1} << std::max(count - from, 0)) - 1);
    }
  }
}

}  // namespace

__attribute__((target("avx2"))) void sumInWordsInAvx2(const PixelBatch<uint8_t, 3>& batch, const MixerInWords& mixer,
                                                      Sums<3>& sums) {
  mixer.outputs == 1 ? sumFor<1>(batch, mixer, sums) : sumFor<3>(batch, mixer, sums);
}

}  // namespace zeb

#endif
