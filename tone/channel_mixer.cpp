// The channel mixer: each output channel is a weighted sum of the input channels and a constant.
//
// The sums are in double precision with each product divided by 100 on its own. Integers would not do: where the true
// sum is a whole number, the rounding of the terms decides whether it truncates to that number or the one below.

#include <zebimg/effects/color.h>
#include <zebplatform/support/hot_loop.h>

#include "tone/lens.h"
#include "tone/pixel_batch.h"

namespace zeb {
namespace {

struct CHANNELMIXERPARAMS final : EFFECTPARAMS {
  explicit CHANNELMIXERPARAMS(const ChannelMixerParams& params) : mixer(params) {}

  ChannelMixerParams mixer;
};

// A mix row for each output channel: the inputs' weights, then the constant.
template <int Channels>
using Mix = std::array<std::array<double, Channels + 1>, Channels>;

// Monochrome is a mix like any other: the first row for red, green and blue, or for black alone.
template <int Channels>
Mix<Channels> mixOf(const ChannelMixerParams& mixer) {
  Mix<Channels> mix{};
  for (int output = 0; output < Channels; ++output) {
    if (mixer.monochrome && Channels == 4 && output < 3) continue;
    const int row = mixer.monochrome ? 0 : output;
    std::copy_n(&mixer.mix[row * (Channels + 1)], Channels + 1, mix[output].begin());
  }
  return mix;
}

// `whole / 100` to the last bit, for a whole number below 2^23, without the cost of a division. The product with the
// first 28 bits of 0.01 is exact, and the error in that with the rest is too small to change how the sum rounds.
double hundredth(double whole) {
  constexpr double kHead = 0x1.47ae146p-7, kTail = 0x1.ae147ae147ae1p-35;
  return whole * kHead + whole * kTail;
}

ZEB_HOT_LOOP void mixRgbRow(std::span<uint8_t> row, const Mix<3>& mix) {
  mapPixels<uint8_t, 3>(row, row, [mix](const auto& pixel) {
    const auto mixed = [&](const auto& weights) -> int {
      const double sum = hundredth(weights[0] * pixel[kRed]) + hundredth(weights[1] * pixel[kGreen]) +
                         hundredth(weights[2] * pixel[kBlue]) + weights[3] / 100 * 255;
      return saturate(static_cast<int>(sum));
    };
    return std::array{mixed(mix[2]), mixed(mix[1]), mixed(mix[0])};
  });
}

ZEB_HOT_LOOP void mixCmykRow(std::span<uint8_t> row, const Mix<4>& mix) {
  mapPixels<uint8_t, 4>(row, row, [mix](const auto& pixel) {
    const auto mixed = [&](const auto& weights) -> int {
      const auto term = [&](int ink) { return weights[ink] * (pixel[ink] * 100.0 / 255) / 100; };
      return saturate(static_cast<int>((term(0) + term(1) + term(2) + term(3) + weights[4]) * 255 / 100));
    };
    return std::array{mixed(mix[0]), mixed(mix[1]), mixed(mix[2]), mixed(mix[3])};
  });
}

int IMGChannelMixerRows(uint8_t* dst, int dstStride, const uint8_t* src, int, EFFECT_DATA* band, IMGPROGRESS*,
                        IMGMAPPARAMS* effect) {
  if (!dst || !src || !band || !effect) return IMG_ERR_UNSUPPORTED;
  const ChannelMixerParams& mixer = paramsOf<CHANNELMIXERPARAMS>(*effect).mixer;
  const Block pixels = lensPixels(dst, dstStride, *band, *effect);
  if (mixer.cmyk) {
    forEachLensRow(pixels, [mix = mixOf<4>(mixer)](std::span<uint8_t> row) { mixCmykRow(row, mix); });
  } else {
    forEachLensRow(pixels, [mix = mixOf<3>(mixer)](std::span<uint8_t> row) { mixRgbRow(row, mix); });
  }
  return IMG_OK;
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGChannelMixerPrep(unsigned imageType, ChannelMixerParams* params) {
  return prepareLens(imageType, params, IMGChannelMixerRows, [&](PreparedEffect& effect, const auto& mixer) {
    effect.refuseUnless(imageType == (mixer.cmyk ? R_IMG_CMYK : R_IMG_RGB));
    effect.makeParams<CHANNELMIXERPARAMS>(mixer);
  });
}
