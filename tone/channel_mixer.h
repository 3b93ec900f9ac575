// The channel mixer's integer step on 16-bit words, in its plain form and its hand-written one, which give the same
// bytes: each output's truncated results, and a bit for each sample whose exact value lies next to a whole number.
#pragma once

#include <zebplatform/support/vector_paths.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "tone/pixel_batch.h"

namespace zeb {

/// The sum is taken one hundred up, so that a quotient of 0 stands for every negative result, and it is held between
/// half a hundred and 256 and a half hundreds: beyond those, every result is 0 or 255, and one next to a whole number
/// beyond them is 0 or 255 by either rounding.
inline constexpr int32_t kLowestSum = 100, kHighestSum = 256 * 100 + 50;

/// No remainder lies next to a whole number.
inline constexpr uint16_t kNoRemainder = UINT16_MAX;

/// One output of a mixer of three planes whose sums, offset included, lie within signed 16-bit words.
struct ChannelInWords {
  /// By sample in memory order.
  std::array<int16_t, 3> weights{};
  /// The result is `(n + offset) / 100 - 1` for the weighted sum n...
  int16_t offset = kLowestSum;
  /// ...and lies next to a whole number where the division leaves this remainder.
  uint16_t near = kNoRemainder;
  /// Where settled, a grey's result is moved by `greyStep` where its bit is set, and it is never next to a whole
  /// number; otherwise greys are flagged like other samples.
  bool greysSettled = false;
  std::array<uint8_t, 32> movedGreys{};
  int8_t greyStep = 0;
};

struct MixerInWords {
  std::array<ChannelInWords, 3> channels;
  /// The outputs computed, the first ones.
  int outputs = 3;
};

/// What the integer step gives for one batch.
template <int Planes>
struct Sums {
  std::array<PerPixel<uint8_t>, Planes> results;
  /// A bit for each sample of the batch; those past its end are clear.
  std::array<std::array<uint64_t, kBatchSize / 64>, Planes> near;
};

/// Eight flags of one byte each, 0 or 1, as the low eight bits.
inline uint64_t flagBits(const uint8_t* flags) {
  uint64_t bytes;
  std::memcpy(&bytes, flags, sizeof bytes);
  return bytes * 0x0102040810204080 >> 56;
}

void sumInWordsPlainly(const PixelBatch<uint8_t, 3>& batch, const MixerInWords& mixer, Sums<3>& sums);

#ifdef ZEB_AVX2_ROUTINES
void sumInWordsInAvx2(const PixelBatch<uint8_t, 3>& batch, const MixerInWords& mixer, Sums<3>& sums);
#endif

}  // namespace zeb
