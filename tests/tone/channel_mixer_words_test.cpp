// The channel mixer's integer step on 16-bit words: its plain form and its hand-written one, on the same rows, against
// what the step is to give.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tone/channel_mixer.h"

namespace test {
namespace {

using zeb::ChannelInWords;
using zeb::kBatchSize;
using zeb::MixerInWords;
using zeb::PixelBatch;
using zeb::Sums;

using Form = void (*)(const PixelBatch<uint8_t, 3>&, const MixerInWords&, Sums<3>&);

struct Step {
  int result;
  bool near;
};

// One sample of one output, stated directly.
Step slowStep(const ChannelInWords& channel, const uint8_t* pixel) {
  int sum = channel.offset;
  for (int plane = 0; plane < 3; ++plane) sum += channel.weights[plane] * pixel[plane];
  const int whole = std::clamp(sum, 50, 25650);
  const int result = std::clamp(whole / 100 - 1, 0, 255);
  const bool isGrey = pixel[0] == pixel[1] && pixel[1] == pixel[2];
  if (isGrey && channel.greysSettled) {
    const bool moved = channel.movedGreys[pixel[0] / 8] >> pixel[0] % 8 & 1;
    return {result + (moved ? channel.greyStep : 0), false};
  }
  return {result, whole % 100 == channel.near};
}

// Every form, on each batch of `pixels`, gives what the step is to give for the outputs that it computes.
void expectStepped(const MixerInWords& mixer, const std::vector<uint8_t>& pixels, const char* what) {
  std::vector<std::pair<const char*, Form>> forms{{"plain", zeb::sumInWordsPlainly}};
#ifdef ZEB_AVX2_ROUTINES
  if (zeb::usesAvx2Routines()) forms.emplace_back("avx2", zeb::sumInWordsInAvx2);
#endif
  const int width = static_cast<int>(pixels.size() / 3);
  for (int x = 0; x < width; x += kBatchSize) {
    const int count = std::min(kBatchSize, width - x);
    const PixelBatch<uint8_t, 3> batch(&pixels[3 * x], count);
    for (const auto& [name, form] : forms) {
      Sums<3> sums;
      form(batch, mixer, sums);
      int wrong = 0;
      for (int output = 0; output < mixer.outputs; ++output) {
        std::array<uint64_t, kBatchSize / 64> near{};
        for (int i = 0; i < count; ++i) {
          const Step step = slowStep(mixer.channels[output], &pixels[3 * (x + i)]);
          wrong += sums.results[output][i] != step.result;
          near[i / 64] |= uint64_t{step.near} << i % 64;
        }
        wrong += sums.near[output] != near;
      }
      EXPECT_EQ(wrong, 0) << name << ", " << what << ", " << count << " pixels from " << x;
    }
  }
}

ChannelInWords channel(std::array<int16_t, 3> weights, int16_t offset, uint16_t near) {
  return {.weights = weights, .offset = offset, .near = near};
}

// Greys settled, two in eight moved by `step`, none of them black or white.
ChannelInWords settled(ChannelInWords channel, int8_t step) {
  channel.greysSettled = true;
  channel.movedGreys.fill(0x18);
  channel.greyStep = step;
  return channel;
}

TEST(ChannelMixerWords, DivideEveryWholeSumAndFlagItsRemainder) {
  // Each pair of the first two samples makes another sum, from below the lowest whole to beyond the highest.
  std::vector<uint8_t> pixels;
  std::mt19937 chance(7);
  for (int second = 0; second < 256; ++second) {
    for (int first = 0; first < 256; ++first) {
      pixels.insert(pixels.end(), {uint8_t(first), uint8_t(second), uint8_t(chance())});
    }
  }
  for (const uint16_t near : {0, 99, 37, int{zeb::kNoRemainder}}) {
    const MixerInWords mixer{
        {channel({1, 100, 0}, -100, near), channel({-1, -100, 0}, 25655, near), channel({100, 1, 0}, 3, near)}};
    expectStepped(mixer, pixels, "every whole");
  }
}

TEST(ChannelMixerWords, SettleGreysAndEndAtTheBatchInEitherForm) {
  // Rows of every length up to a batch and beyond, a quarter of their pixels grey.
  std::mt19937 chance(11);
  std::vector<std::vector<uint8_t>> rows;
  for (int width = 0; width <= kBatchSize + 1; ++width) {
    std::vector<uint8_t> row;
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<uint8_t>(chance());
      if (chance() % 4 == 0) {
        row.insert(row.end(), {v, v, v});
      } else {
        row.insert(row.end(), {v, static_cast<uint8_t>(chance()), static_cast<uint8_t>(chance())});
      }
    }
    rows.push_back(row);
  }
  const ChannelInWords round = channel({10, 10, 80}, 100, 0), other = channel({-15, 90, 30}, 727, 99);
  for (const MixerInWords& mixer : {MixerInWords{{round, other, channel({20, 30, 50}, 100, 0)}},
                                    MixerInWords{{settled(round, 1), other, settled(other, -1)}},
                                    MixerInWords{{settled(round, -1), round, round}, 1}}) {
    for (const auto& row : rows) expectStepped(mixer, row, "rows");
  }
}

}  // namespace
}  // namespace test
