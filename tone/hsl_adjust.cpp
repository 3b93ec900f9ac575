// The HSL adjustment with one setting for all colours, and desaturate.

#include <zebplatform/support/vector_paths.h>

#include "tone/hls_effects.h"

namespace zeb {
namespace {

enum Word { kHue = 1, kSaturation, kLightness };

// The words run hue, saturation, lightness but `Hls` runs hue, lightness, saturation, hence the
// swapped order in the constructor.
struct HslAdjustment {
  explicit HslAdjustment(const IMGMAPPARAMS& effect)
      : shift{effect.effectWords[kHue], effect.effectWords[kLightness], effect.effectWords[kSaturation]} {}

  template <class Sample>
  Bgr apply(const Bgr& pixel) const {
    const Hls color = hlsOf<Sample>(pixel);
    return choose(spares(color), pixel, bgrOf<Sample>(shifted(color)));
  }

  // A spared pixel keeps its own mix of inks. Any other gets a new one with the most black
  // possible: in 8 bits, 100 each of cyan, magenta and yellow without black reads as grey 155 and,
  // if unchanged, would return as black 100 alone.
  template <class Sample>
  Inks apply(const Inks& pixel) const {
    const Hls color = hlsOf<Sample>(bgrOfInks<Sample>(pixel));
    return choose(spares(color), pixel, inksOf<Sample>(bgrOf<Sample>(shifted(color))));
  }

  // A grey that has nowhere to go is spared the round trip, which would darken it.
  bool spares(const Hls& color) const { return (color.hue | color.saturation | shift.lightness) == 0; }

  // Saturation is moved using the lightness from before the shift. A grey has to stay at 0, since
  // `movedSaturation` would lift it for a positive setting and tint it with whatever hue the shift
  // gives.
  Hls shifted(const Hls& color) const {
    const int saturation = movedSaturation(color, shift.saturation);
    const bool isGray = (color.hue | color.saturation) == 0;
    return {wrappedHue(color.hue + shift.hue), moved(color.lightness, shift.lightness), isGray ? 0 : saturation};
  }

  // Signed offsets rather than a colour, so its members may be negative.
  Hls shift;
};

// The constructor ignores its argument; it is there because `changeColors` builds every `Change`
// from the effect.
struct Desaturation {
  explicit Desaturation(const IMGMAPPARAMS&) {}

  template <class Sample>
  Bgr apply(const Bgr& pixel) const {
    // Scales lightness from 0..1024 to the sample range, where adding half the divisor rounds to
    // nearest: 512 gives 128 in 8 bits.
    const int gray = (roundedLightnessOf<Sample>(pixel) * kFullScale<Sample> + IMG_HLS_MAX / 2) / IMG_HLS_MAX;
    return {gray, gray, gray};
  }

  // The grey ends up wholly in the black ink, with cyan, magenta and yellow at 0.
  template <class Sample>
  Inks apply(const Inks& pixel) const {
    return inksOf<Sample>(apply<Sample>(bgrOfInks<Sample>(pixel)));
  }
};

template <class Sample, int Planes, class Change>
ZEB_HOT_LOOP void changeRow(std::span<uint8_t> out, std::span<const uint8_t> in, Change change) {
  mapPixels<Sample, Planes>(out, in, [=](const auto& pixel) { return change.template apply<Sample>(pixel); });
}

// `Change` needs a constructor from the effect and an `apply<Sample>` for both `Bgr` and `Inks`.
// One instance, built per tile group, serves all of its rows.
template <class Change>
int changeColors(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const Change change(effect);
  return withColorPixels(effect.imageType, [&]<class Sample, int Planes>() {
    return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
      changeRow<Sample, Planes>(out, group.sourceRow(y), change);
    });
  });
}

// The pixel type is found for each tile group, so that CMYK's workers are RGB's.
constexpr IMGROWPROC IMGAdjustHSLRows = rowWorker<changeColors<HslAdjustment>>;
constexpr IMGROWPROC IMGAdjustHSLRowsCMYK = IMGAdjustHSLRows;
constexpr IMGROWPROC IMGDesaturateRows = rowWorker<changeColors<Desaturation>>;
constexpr IMGROWPROC IMGDesaturateRowsCMYK = IMGDesaturateRows;

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGAdjustHSLPrep(unsigned imageType, int hue, int saturation, int lightness) {
  const IMGROWPROC worker = imageType == R_IMG_CMYK ? IMGAdjustHSLRowsCMYK : IMGAdjustHSLRows;
  return prepareHlsEffect(imageType, worker, [&](PreparedEffect& effect) {
    // Clamping comes first, which bounds the product, and multiplying before dividing keeps the
    // fraction until the end. For the two percentages below, 50 becomes 512 and -33 becomes -337,
    // cut towards 0.
    effect.effectWords[kHue] = std::clamp(hue, -180, 180) * IMG_HUE_CIRCLE / 360;
    effect.effectWords[kSaturation] = std::clamp(saturation, -100, 100) * IMG_HLS_MAX / 100;
    effect.effectWords[kLightness] = std::clamp(lightness, -100, 100) * IMG_HLS_MAX / 100;
  });
}

IMGMAPPARAMS* IMGDesaturatePrep(unsigned imageType) {
  const IMGROWPROC worker = imageType == R_IMG_CMYK ? IMGDesaturateRowsCMYK : IMGDesaturateRows;
  return prepareHlsEffect(imageType, worker, [](PreparedEffect&) {});
}
