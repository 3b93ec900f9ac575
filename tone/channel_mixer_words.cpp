// The channel mixer's integer step on 16-bit words, as plain loops.

#include <algorithm>

#include "tone/channel_mixer.h"

namespace zeb {
namespace {

// The greys of a batch, and whether it has any.
bool findGreys(const PixelBatch<uint8_t, 3>& batch, PerPixel<uint8_t>& greys) {
  const int count = batch.size();
  const uint8_t *first = batch.plane(0).data(), *second = batch.plane(1).data(), *third = batch.plane(2).data();
  uint8_t any = 0;
  for (int i = 0; i < count; ++i) {
    // Flags past the batch's end stay unwritten, so a reader must stop at the batch's size, as
    // sumOutput does.
    greys[i] = first[i] == second[i] && second[i] == third[i];
    any |= greys[i];
  }
  return any != 0;
}

// Works in three passes: results and byte flags for every sample, then the greys' corrections over
// them, then the flags packed into bits. A null `greys` skips the second pass, which leaves greys
// flagged like other samples.
void sumOutput(const PixelBatch<uint8_t, 3>& batch, const ChannelInWords& channel, const PerPixel<uint8_t>* greys,
               PerPixel<uint8_t>& results, std::array<uint64_t, kBatchSize / 64>& bits) {
  const int count = batch.size();
  const uint8_t *first = batch.plane(0).data(), *second = batch.plane(1).data(), *third = batch.plane(2).data();
  const int16_t offset = channel.offset, w0 = channel.weights[0], w1 = channel.weights[1], w2 = channel.weights[2];
  const uint16_t nearRemainder = channel.near;
  // Cleared first because the packing below reads the whole array, and bits past the batch's end
  // must be 0.
  alignas(64) PerPixel<uint8_t> near{};
  for (int i = 0; i < count; ++i) {
    // The sum fits in a word, which therefore holds it exactly whatever it wraps on the way.
    const auto sum = static_cast<int16_t>(offset + w0 * first[i] + w1 * second[i] + w2 * third[i]);
    // Clamping before the cast keeps a negative sum from turning into a large unsigned one. With
    // the offset at 100, a weighted sum of 12345 gives 12445, so quotient 124, remainder 45 and
    // result 123.
    const auto whole = static_cast<uint16_t>(std::clamp<int16_t>(sum, kLowestSum / 2, kHighestSum));
    const auto quotient = static_cast<uint16_t>(whole / 100);
    const auto remainder = static_cast<uint16_t>(whole - quotient * 100);
    results[i] = static_cast<uint8_t>(std::min<uint16_t>(std::max<uint16_t>(quotient, 1) - 1, 255));
    // A remainder is below 100, so kNoRemainder never matches and flags nothing.
    near[i] = remainder == nearRemainder;
  }
  if (greys) {
    for (int i = 0; i < count; ++i) {
      if (!(*greys)[i]) continue;
      // A grey's planes are equal, so the first gives its level: 77 looks at bit 5 of byte 9.
      const bool moved = (channel.movedGreys[first[i] / 8] >> first[i] % 8 & 1) != 0;
      results[i] = static_cast<uint8_t>(results[i] + (moved ? channel.greyStep : 0));
      near[i] = 0;
    }
  }
  for (int word = 0; word < kBatchSize / 64; ++word) {
    uint64_t flags = 0;
    // `byte` is also the shift: sample 70 ends up as bit 6 of word 1.
    for (int byte = 0; byte < 64; byte += 8) flags |= flagBits(&near[word * 64 + byte]) << byte;
    bits[word] = flags;
  }
}

ZEB_HOT_LOOP void sumInWords(const PixelBatch<uint8_t, 3>& batch, const MixerInWords& mixer, Sums<3>& sums) {
  alignas(64) PerPixel<uint8_t> greys;
  const bool anyGrey = findGreys(batch, greys);
  for (int output = 0; output < mixer.outputs; ++output) {
    const ChannelInWords& channel = mixer.channels[output];
    sumOutput(batch, channel, anyGrey && channel.greysSettled ? &greys : nullptr, sums.results[output],
              sums.near[output]);
  }
}

}  // namespace

void sumInWordsPlainly(const PixelBatch<uint8_t, 3>& batch, const MixerInWords& mixer, Sums<3>& sums) {
  sumInWords(batch, mixer, sums);
}

}  // namespace zeb
