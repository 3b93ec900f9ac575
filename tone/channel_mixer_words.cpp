// The channel mixer's integer step on 16-bit words, as plain loops.

#include <algorithm>

#include "tone/channel_mixer.h"

namespace zeb {
namespace {

ZEB_HOT_LOOP void sumOutput(const PixelBatch<uint8_t, 3>& batch, const ChannelInWords& channel,
                            PerPixel<uint8_t>& results, std::array<uint64_t, kBatchSize / 64>& bits) {
  const int count = batch.size();
  const uint8_t *first = batch.plane(0).data(), *second = batch.plane(1).data(), *third = batch.plane(2).data();
  const int16_t w0 = channel.weights[0], w1 = channel.weights[1], w2 = channel.weights[2];
  const bool greysSettled = channel.greysSettled;
  const uint16_t nearRemainder = channel.near;
  alignas(64) PerPixel<uint8_t> near{};
  for (int i = 0; i < count; ++i) {
    // The sum fits in a word, which therefore holds it exactly whatever it wraps on the way.
    const auto sum = static_cast<int16_t>(channel.offset + w0 * first[i] + w1 * second[i] + w2 * third[i]);
    const auto whole = static_cast<uint16_t>(std::clamp<int16_t>(sum, kLowestSum / 2, kHighestSum));
    const auto quotient = static_cast<uint16_t>(whole / 100);
    const auto remainder = static_cast<uint16_t>(whole - quotient * 100);
    auto result = static_cast<uint8_t>(std::min<uint16_t>(std::max<uint16_t>(quotient, 1) - 1, 255));
    const bool settled = greysSettled && first[i] == second[i] && second[i] == third[i];
    const bool moved = (channel.movedGreys[first[i] / 8] >> first[i] % 8 & 1) != 0;
    if (settled && moved) result = static_cast<uint8_t>(result + channel.greyStep);
    results[i] = result;
    near[i] = !settled && remainder == nearRemainder;
  }
  for (int word = 0; word < kBatchSize / 64; ++word) {
    uint64_t flags = 0;
    for (int byte = 0; byte < 64; byte += 8) flags |= flagBits(&near[word * 64 + byte]) << byte;
    bits[word] = flags;
  }
}

}  // namespace

void sumInWordsPlainly(const PixelBatch<uint8_t, 3>& batch, const MixerInWords& mixer, Sums<3>& sums) {
  for (int output = 0; output < mixer.outputs; ++output) {
    sumOutput(batch, mixer.channels[output], sums.results[output], sums.near[output]);
  }
}

}  // namespace zeb
