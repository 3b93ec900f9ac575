// The HSL adjustment with one setting for all colours, and desaturate.

#include <zebplatform/support/hot_loop.h>

#include "tone/hls_effects.h"

namespace zeb {
namespace {

enum Word { kHueWord = 1, kSaturationWord, kLightnessWord };

template <class Sample>
Bgr adjusted(const Bgr& color, const Hls& shift) {
  const Hls old = hlsOf<Sample>(color);
  const int saturation = movedSaturation(old, shift.saturation);
  const bool isGray = (old.hue | old.saturation) == 0;
  return bgrOf<Sample>(
      {wrappedHue(old.hue + shift.hue), moved(old.lightness, shift.lightness), isGray ? 0 : saturation});
}

// A grey that has nowhere to go is spared the round trip, which would darken it.
template <class Sample>
bool staysAsItIs(const Bgr& color, const Hls& shift) {
  const Hls old = hlsOf<Sample>(color);
  return (old.hue | old.saturation | shift.lightness) == 0;
}

template <class Sample, int Planes>
ZEB_HOT_LOOP void adjustRow(std::span<uint8_t> out, std::span<const uint8_t> in, Hls shift) {
  mapPixels<Sample, Planes>(out, in, [=](const auto& pixel) {
    if constexpr (Planes == 3) {
      return choose(staysAsItIs<Sample>(pixel, shift), pixel, adjusted<Sample>(pixel, shift));
    } else {
      const Bgr color = bgrOfInks<Sample>(pixel);
      return choose(staysAsItIs<Sample>(color, shift), pixel, inksOf<Sample>(adjusted<Sample>(color, shift)));
    }
  });
}

int IMGAdjustHSLRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band,
                     IMGPROGRESS* progress, IMGMAPPARAMS* effect) {
  const int32_t* words = effect->effectWords;
  const Hls shift{.hue = words[kHueWord], .lightness = words[kLightnessWord], .saturation = words[kSaturationWord]};
  return forEachColorRow(
      {dst, dstStride, src, srcStride, *band, *effect}, effect->imageType, progress,
      [&]<class Sample, int Planes>(auto out, auto in) { adjustRow<Sample, Planes>(out, in, shift); });
}

template <class Sample>
int grayOf(const Bgr& color) {
  return (roundedLightnessOf<Sample>(color) * kFullScale<Sample> + IMG_HLS_MAX / 2) / IMG_HLS_MAX;
}

template <class Sample, int Planes>
ZEB_HOT_LOOP void desaturateRow(std::span<uint8_t> out, std::span<const uint8_t> in) {
  mapPixels<Sample, Planes>(out, in, [](const auto& pixel) {
    if constexpr (Planes == 3) {
      const int gray = grayOf<Sample>(pixel);
      return Bgr{gray, gray, gray};
    } else {
      return Inks{0, 0, 0, kFullScale<Sample> - grayOf<Sample>(bgrOfInks<Sample>(pixel))};
    }
  });
}

int IMGDesaturateRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band,
                      IMGPROGRESS* progress, IMGMAPPARAMS* effect) {
  return forEachColorRow({dst, dstStride, src, srcStride, *band, *effect}, effect->imageType, progress,
                         []<class Sample, int Planes>(auto out, auto in) { desaturateRow<Sample, Planes>(out, in); });
}

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGAdjustHSLPrep(unsigned imageType, int hue, int saturation, int lightness) {
  return prepareHlsEffect(imageType, IMGAdjustHSLRows, [&](PreparedEffect& effect) {
    effect.effectWords[kHueWord] = std::clamp(hue, -180, 180) * IMG_HUE_CIRCLE / 360;
    effect.effectWords[kSaturationWord] = std::clamp(saturation, -100, 100) * IMG_HLS_MAX / 100;
    effect.effectWords[kLightnessWord] = std::clamp(lightness, -100, 100) * IMG_HLS_MAX / 100;
  });
}

IMGMAPPARAMS* IMGDesaturatePrep(unsigned imageType) {
  return prepareHlsEffect(imageType, IMGDesaturateRows, [](PreparedEffect&) {});
}
