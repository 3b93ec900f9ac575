// The channel mixer: each output channel is a weighted sum of the input channels and a constant.
//
// The rule is in double precision with each product divided by 100 on its own, and the sum truncated. Its exact value
// is a whole number n (the weights times the samples) over 100, plus a constant, so integer arithmetic gives the
// truncation at once: the quotient of n, moved by the constant, and 100. Only where the exact value lies next to a
// whole number can the rounding of the terms make the double sum fall short of it; the remainder of that division
// tells where, and those few samples are summed as the rule sums them, from tables of its terms.
//
// The integer step runs on 16-bit lanes where every sum of an RGB mixer fits in them, as round weights' sums do, and
// else on 32-bit ones. Under round weights a tenth of the samples lie next to a whole number, so they are listed
// without a branch and redone in one short loop.

#include "tone/channel_mixer.h"

#include <zebimg/effects/color.h>
#include <zebplatform/support/vector_paths.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "tone/lens.h"

namespace zeb {
namespace {

// One output channel.
struct Channel {
  // By sample in memory order.
  std::array<int32_t, 4> weights{};
  // The result is `(n + offset) / 100 - 1`...
  int32_t offset = kLowestSum;
  // ...except for the remainders that lie next to a whole number.
  uint16_t low = kNoRemainder, high = kNoRemainder;
  // The double rule: its terms in the order that it adds them, and what it does with their sum.
  std::array<std::array<double, 256>, 4> terms{};
  double constant = 0;
  bool inPercent = false;
  // For RGB: the greys whose result the double rule moves off the integers' one, a bit each, all by `greyStep`. Left
  // empty, greys are redone like other samples.
  std::array<uint8_t, 32> movedGreys{};
  int greyStep = 0;
  bool greysSettled = false;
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
  // The outputs that may differ: those after them are the last of these again.
  int outputs = Planes;
};

// Monochrome is a mix like any other: the first row for red, green and blue, or for black alone.
Mixer<3> rgbMixer(const ChannelMixerParams& params) {
  Mixer<3> mixer;
  for (int output = 0; output < 3; ++output) {
    const int row = params.monochrome ? 0 : output;
    mixer.channels[sampleOfTerm<3>(output)] = rgbChannel(&params.mix[4 * row]);
  }
  if (params.monochrome) mixer.outputs = 1;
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

// Gives the listed samples what the double rule gives them.
template <int Planes>
void redoByTheRule(const Channel& channel, const PixelBatch<uint8_t, Planes>& batch, std::span<const uint8_t> listed,
                   PerPixel<uint8_t>& out) {
  std::array<const double*, Planes> terms;
  std::array<const uint8_t*, Planes> samples;
  for (int term = 0; term < Planes; ++term) {
    terms[term] = channel.terms[term].data();
    samples[term] = batch.plane(sampleOfTerm<Planes>(term)).data();
  }
  const auto sumOf = [&](int i) {
    double sum = terms[0][samples[0][i]];
    for (int term = 1; term < Planes; ++term) sum += terms[term][samples[term][i]];
    return sum;
  };
  // A flagged sum lies next to a whole number from 0 to 255, so that truncating it gives a sample.
  const auto put = [&](int i, double sum) { out[i] = static_cast<uint8_t>(static_cast<int>(sum)); };
  const double constant = channel.constant;
  if (channel.inPercent) {
    for (const int i : listed) put(i, (sumOf(i) + constant) * 255 / 100);
  } else if (constant == 0) {
    // Adding 0 changes no sum but -0, which truncates as 0 does.
    for (const int i : listed) put(i, sumOf(i));
  } else {
    for (const int i : listed) put(i, sumOf(i) + constant);
  }
}

template <int Planes>
void sumPlainly(const PixelBatch<uint8_t, Planes>& batch, const Mixer<Planes>& mixer, Sums<Planes>& sums) {
  const int count = batch.size();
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
      wholes[output][i] = static_cast<uint16_t>(std::clamp(sum, kLowestSum / 2, kHighestSum));
    }
  }
  for (int output = 0; output < Planes; ++output) {
    const Channel& channel = mixer.channels[output];
    const uint16_t low = channel.low, high = channel.high;
    PerPixel<uint8_t>& out = sums.results[output];
    for (int i = 0; i < count; ++i) {
      const uint16_t whole = wholes[output][i], quotient = whole / 100;
      const uint16_t remainder = whole - quotient * 100, result = std::max<uint16_t>(quotient, 1) - 1;
      out[i] = static_cast<uint8_t>(std::min<uint16_t>(result, 255));
      near[i] = static_cast<uint8_t>(remainder == low) | static_cast<uint8_t>(remainder == high);
    }
    for (int i = 0; i < kBatchSize; i += 64) {
      uint64_t flags = 0;
      for (int j = 0; j < 64; j += 8) flags |= flagBits(&near[i + j]) << j;
      sums.near[output][i / 64] = flags;
    }
  }
}

// The positions of the set bits of each byte, in order, as the bytes of a word.
constexpr std::array<uint64_t, 256> kBitPositions = [] {
  std::array<uint64_t, 256> positions{};
  for (int bits = 0; bits < 256; ++bits) {
    int count = 0;
    for (int bit = 0; bit < 8; ++bit) {
      if (bits >> bit & 1) positions[bits] |= uint64_t(bit) << 8 * count++;
    }
  }
  return positions;
}();

// Lists the positions of the flags in `listed` without a branch on them, and answers how many there are. The list has
// room for eight positions past the last.
int listFlags(const std::array<uint64_t, kBatchSize / 64>& near, std::array<uint8_t, kBatchSize + 8>& listed) {
  int count = 0;
  for (int word = 0; word < kBatchSize / 64; ++word) {
    for (int byte = 0; byte < 8; ++byte) {
      const auto bits = static_cast<uint8_t>(near[word] >> 8 * byte);
      const uint64_t positions = kBitPositions[bits] + uint64_t(word * 64 + byte * 8) * 0x0101010101010101;
      std::memcpy(&listed[count], &positions, sizeof positions);
      count += std::popcount(bits);
    }
  }
  return count;
}

// Whether every sum of the mixer, with its offset, lies within signed 16-bit words.
bool canSumInWords(const Mixer<3>& mixer) {
  return std::ranges::all_of(mixer.channels, [](const Channel& channel) {
    int64_t least = channel.offset, most = channel.offset;
    for (const int32_t weight : channel.weights) (weight < 0 ? least : most) += int64_t{255} * weight;
    return least >= INT16_MIN && most <= INT16_MAX;
  });
}

MixerInWords inWords(const Mixer<3>& mixer) {
  MixerInWords words;
  words.outputs = mixer.outputs;
  for (int output = 0; output < 3; ++output) {
    const Channel& channel = mixer.channels[output];
    ChannelInWords& word = words.channels[output];
    for (int plane = 0; plane < 3; ++plane) word.weights[plane] = static_cast<int16_t>(channel.weights[plane]);
    word.offset = static_cast<int16_t>(channel.offset);
    // A channel has at most one remainder next to a whole number.
    word.near = std::min(channel.low, channel.high);
    word.greysSettled = channel.greysSettled;
    word.movedGreys = channel.movedGreys;
    word.greyStep = static_cast<int8_t>(channel.greyStep);
  }
  return words;
}

// The integer step in words, in whichever form this process runs.
void sumInWords(const PixelBatch<uint8_t, 3>& batch, const MixerInWords& mixer, Sums<3>& sums) {
#ifdef ZEB_AVX2_ROUTINES
  if (usesAvx2Routines()) return sumInWordsInAvx2(batch, mixer, sums);
#endif
  sumInWordsPlainly(batch, mixer, sums);
}

// A grey's samples are all one, so what the rule makes of a flagged grey is known for each grey before the run.
void settleGreys(Channel& channel) {
  std::array<uint8_t, 32> moved{};
  int step = 0;
  for (int v = 0; v < 256; ++v) {
    int32_t sum = channel.offset;
    for (int plane = 0; plane < 3; ++plane) sum += channel.weights[plane] * v;
    const int32_t whole = std::clamp(sum, kLowestSum / 2, kHighestSum), remainder = whole % 100;
    if (remainder != channel.low && remainder != channel.high) continue;
    const int result = std::min(std::max(whole / 100, 1) - 1, 255);
    const int rule =
        saturate(static_cast<int>(channel.terms[0][v] + channel.terms[1][v] + channel.terms[2][v] + channel.constant));
    if (rule == result) continue;
    if (std::abs(rule - result) != 1 || (step != 0 && rule - result != step)) return;
    step = rule - result;
    moved[v / 8] |= static_cast<uint8_t>(1 << v % 8);
  }
  channel.movedGreys = moved;
  channel.greyStep = step;
  channel.greysSettled = true;
}

struct CHANNELMIXERPARAMS final : EFFECTPARAMS {
  explicit CHANNELMIXERPARAMS(const ChannelMixerParams& params) : rgb(rgbMixer(params)), cmyk(cmykMixer(params)) {
    settle(rgb);
    settle(cmyk);
    for (Channel& channel : rgb.channels) settleGreys(channel);
    rgbWords = inWords(rgb);
  }

  Mixer<3> rgb;
  Mixer<4> cmyk;
  bool rgbInWords = canSumInWords(rgb);
  // Once the channels are settled.
  MixerInWords rgbWords;
};

// The integer step, on 16-bit words where the mixer's sums fit in them.
template <int Planes>
ZEB_HOT_LOOP void mixRow(std::span<uint8_t> row, const Mixer<Planes>& mixer, const MixerInWords* words) {
  mapBatches<uint8_t, Planes>(row, row, [&](auto& batch) {
    Sums<Planes> sums;
    if constexpr (Planes == 3) {
      words ? sumInWords(batch, *words, sums) : sumPlainly(batch, mixer, sums);
    } else {
      sumPlainly(batch, mixer, sums);
    }
    for (int output = 0; output < mixer.outputs; ++output) {
      alignas(64) std::array<uint8_t, kBatchSize + 8> listed;
      const int flagged = listFlags(sums.near[output], listed);
      redoByTheRule(mixer.channels[output], batch, std::span(listed).first(flagged), sums.results[output]);
    }
    for (int output = 0; output < Planes; ++output) {
      std::ranges::copy(sums.results[std::min(output, mixer.outputs - 1)], batch.plane(output).begin());
    }
  });
}

int mixChannels(const Block& pixels, const EFFECT_DATA&, IMGMAPPARAMS& effect) {
  const auto& params = paramsOf<CHANNELMIXERPARAMS>(effect);
  if (effect.imageType == R_IMG_CMYK) {
    forEachLensRow(pixels, [&](std::span<uint8_t> row) { mixRow(row, params.cmyk, nullptr); });
  } else {
    forEachLensRow(pixels, [&](std::span<uint8_t> row) {
      mixRow(row, params.rgb, params.rgbInWords ? &params.rgbWords : nullptr);
    });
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
