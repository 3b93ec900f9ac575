// The channel mixer: each output channel is a weighted sum of the input channels and a constant.
//
// The rule is in double precision with each product divided by 100 on its own, and the sum truncated. Its exact value
// is a whole number n (the weights times the samples) over 100, plus a constant, so integer arithmetic gives the
// truncation at once: the quotient of n, moved by the constant, and 100. Only where the exact value lies next to a
// whole number can the rounding of the terms make the double sum fall short of it; the remainder of that division
// tells where, and those few samples are summed as the rule sums them, from tables of its terms.

#include <zebimg/effects/color.h>
#include <zebplatform/support/hot_loop.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "tone/lens.h"
#include "tone/pixel_batch.h"

namespace zeb {
namespace {

// The sum is taken one hundred up, so that a quotient of 0 stands for every negative result, and it is held between
// half a hundred and 257 and a half hundreds: beyond those, every result is 0 or 255 and none is near a whole number.
constexpr int32_t kLowest = 100, kHighest = 257 * 100 + 50;
constexpr uint16_t kNoRemainder = UINT16_MAX;

// One output channel.
struct Channel {
  // By sample in memory order.
  std::array<int32_t, 4> weights{};
  // The result is `(n + offset) / 100 - 1`...
  int32_t offset = kLowest;
  // ...except for the remainders that lie next to a whole number.
  uint16_t low = kNoRemainder, high = kNoRemainder;
  // The double rule: its terms in the order that it adds them, and what it does with their sum.
  std::array<std::array<double, 256>, 4> terms{};
  double constant = 0;
  bool inPercent = false;
};

// The sample of the rule's term `term`: it adds red, green and blue, or the inks in their order.
template <int Planes>
constexpr int sampleOfTerm(int term) {
  return Planes == 3 ? 2 - term : term;
}

// A channel from a mix row: the weights of red, green and blue, then the constant.
Channel rgbChannel(const int16_t* row) {
  Channel channel;
  for (int term = 0; term < 3; ++term) {
    channel.weights[sampleOfTerm<3>(term)] = row[term];
    for (int v = 0; v < 256; ++v) channel.terms[term][v] = row[term] * v / 100.0;
  }
  channel.constant = row[3] / 100.0 * 255;
  // The constant's whole part and hundredths go into the integer sum. Where the hundredths leave next to nothing, or
  // next to a whole hundredth, the remainders 0 or 99 put the exact value beside a whole number.
  const double whole = std::floor(channel.constant), hundredths = (channel.constant - whole) * 100;
  const double cents = std::floor(hundredths), rest = hundredths - cents;
  channel.offset += static_cast<int32_t>(std::clamp(whole, -1e6, 1e6)) * 100 + static_cast<int32_t>(cents);
  if (rest < 1e-4) channel.low = 0;
  if (rest > 1 - 1e-4) channel.high = 99;
  return channel;
}

// In percent of ink, the exact value is (n + 255 * constant) / 100: next to a whole number only when it is one.
Channel cmykChannel(const int16_t* row) {
  Channel channel;
  for (int ink = 0; ink < 4; ++ink) {
    channel.weights[ink] = row[ink];
    for (int v = 0; v < 256; ++v) channel.terms[ink][v] = row[ink] * (v * 100.0 / 255) / 100;
  }
  channel.constant = row[4];
  channel.inPercent = true;
  channel.offset += 255 * row[4];
  channel.low = 0;
  return channel;
}

template <int Planes>
struct Mixer {
  std::array<Channel, Planes> channels;
};

// Monochrome is a mix like any other: the first row for red, green and blue, or for black alone.
Mixer<3> rgbMixer(const ChannelMixerParams& params) {
  Mixer<3> mixer;
  for (int output = 0; output < 3; ++output) {
    const int row = params.monochrome ? 0 : output;
    mixer.channels[sampleOfTerm<3>(output)] = rgbChannel(&params.mix[4 * row]);
  }
  return mixer;
}

Mixer<4> cmykMixer(const ChannelMixerParams& params) {
  Mixer<4> mixer;
  constexpr std::array<int16_t, 5> kNone{};
  for (int output = 0; output < 4; ++output) {
    const bool isBlank = params.monochrome && output < 3;
    mixer.channels[output] = cmykChannel(isBlank ? kNone.data() : &params.mix[5 * (params.monochrome ? 0 : output)]);
  }
  return mixer;
}

// A channel whose weights are all 0 is its constant, which the integers give exactly.
template <int Planes>
void settle(Mixer<Planes>& mixer) {
  for (Channel& channel : mixer.channels) {
    if (std::ranges::all_of(channel.weights, [](int32_t weight) { return weight == 0; })) {
      channel.low = channel.high = kNoRemainder;
    }
  }
}

struct CHANNELMIXERPARAMS final : EFFECTPARAMS {
  explicit CHANNELMIXERPARAMS(const ChannelMixerParams& params) : rgb(rgbMixer(params)), cmyk(cmykMixer(params)) {
    settle(rgb);
    settle(cmyk);
  }

  Mixer<3> rgb;
  Mixer<4> cmyk;
};

template <int Planes, class Batch>
uint8_t byTheRule(const Channel& channel, const Batch& batch, int i) {
  double sum = 0;
  for (int term = 0; term < Planes; ++term) {
    const double value = channel.terms[term][batch.plane(sampleOfTerm<Planes>(term))[i]];
    sum = term == 0 ? value : sum + value;
  }
  sum = channel.inPercent ? (sum + channel.constant) * 255 / 100 : sum + channel.constant;
  return saturate(static_cast<int>(sum));
}

// Eight flags of one byte each, 0 or 1, as the low eight bits.
uint64_t bitsOf(const uint8_t* flags) {
  uint64_t bytes;
  std::memcpy(&bytes, flags, sizeof bytes);
  return bytes * 0x0102040810204080 >> 56;
}

template <int Planes>
ZEB_HOT_LOOP void mixRow(std::span<uint8_t> row, const Mixer<Planes>& mixer) {
  mapBatches<uint8_t, Planes>(row, row, [&](auto& batch) {
    const int count = batch.size();
    std::array<PerPixel<uint8_t>, Planes> mixed;
    std::array<PerPixel<uint16_t>, Planes> wholes;
    alignas(64) PerPixel<uint8_t> near{};
    // The sums first, so that each sample is widened once, and then the division and the flags on 16-bit lanes.
    for (int i = 0; i < count; ++i) {
      std::array<int32_t, Planes> samples;
      for (int plane = 0; plane < Planes; ++plane) samples[plane] = batch.plane(plane)[i];
      for (int output = 0; output < Planes; ++output) {
        const Channel& channel = mixer.channels[output];
        int32_t sum = channel.offset;
        for (int plane = 0; plane < Planes; ++plane) sum += channel.weights[plane] * samples[plane];
        wholes[output][i] = static_cast<uint16_t>(std::clamp(sum, kLowest / 2, kHighest));
      }
    }
    for (int output = 0; output < Planes; ++output) {
      const Channel& channel = mixer.channels[output];
      const uint16_t low = channel.low, high = channel.high;
      PerPixel<uint8_t>& out = mixed[output];
      for (int i = 0; i < count; ++i) {
        const uint16_t whole = wholes[output][i], quotient = whole / 100;
        const uint16_t remainder = whole - quotient * 100, result = std::max<uint16_t>(quotient, 1) - 1;
        out[i] = static_cast<uint8_t>(std::min<uint16_t>(result, 255));
        near[i] = static_cast<uint8_t>(remainder == low) | static_cast<uint8_t>(remainder == high);
      }
      if (low == kNoRemainder && high == kNoRemainder) continue;
      for (int i = 0; i < count; i += 64) {
        uint64_t flags = 0;
        for (int j = 0; j < 64; j += 8) flags |= bitsOf(&near[i + j]) << j;
        for (; flags; flags &= flags - 1) {
          const int at = i + std::countr_zero(flags);
          out[at] = byTheRule<Planes>(channel, batch, at);
        }
      }
    }
    for (int output = 0; output < Planes; ++output) std::ranges::copy(mixed[output], batch.plane(output).begin());
  });
}

int mixChannels(const Block& pixels, const EFFECT_DATA&, IMGMAPPARAMS& effect) {
  const auto& params = paramsOf<CHANNELMIXERPARAMS>(effect);
  if (effect.imageType == R_IMG_CMYK) {
    forEachLensRow(pixels, [&](std::span<uint8_t> row) { mixRow(row, params.cmyk); });
  } else {
    forEachLensRow(pixels, [&](std::span<uint8_t> row) { mixRow(row, params.rgb); });
  }
  return IMG_OK;
}

constexpr IMGROWPROC IMGChannelMixerRows = lensWorker<mixChannels>;

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGChannelMixerPrep(unsigned imageType, ChannelMixerParams* params) {
  return prepareLens(imageType, params, IMGChannelMixerRows, [&](PreparedEffect& effect, const auto& mixer) {
    effect.refuseUnless(imageType == (mixer.cmyk ? R_IMG_CMYK : R_IMG_RGB));
    effect.makeParams<CHANNELMIXERPARAMS>(mixer);
  });
}
