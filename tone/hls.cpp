// Single colours to and from HLS, and the offsets between two of them, for hosts.

#include "arithmetic/hls.h"

#include "tone/level_steps.h"

namespace zeb {
namespace {

// Each channel is clamped to the range of `Sample` before the conversion, so a host may pass any
// int. The braces list blue first because that is the order of `Bgr`.
template <class Sample>
Hls hlsOfAny(int red, int green, int blue) {
  return hlsOf<Sample>({saturate<Sample>(blue), saturate<Sample>(green), saturate<Sample>(red)});
}

// `%` keeps the sign of its left side, so a negative angle needs the second round: with a circle
// of 360, -30 stays -30, becomes 330 and stays 330. The result is in 0..circle - 1.
int withinCircle(int64_t angle, int circle) { return static_cast<int>((angle % circle + circle) % circle); }

void store(int* target, int value) {
  if (target) *target = value;
}

using Percents = LevelSteps<255, 100>;

// The clamp keeps the result within 0..255, so the cast loses nothing. Level 200 moved by 50 goes
// half of the remaining 55 up, to 228; moved by -50 it goes to 100.
uint8_t movedByPercent(int level, int percent) {
  return static_cast<uint8_t>(Percents::apply(level, std::clamp(percent, -100, 100)));
}

}  // namespace
}  // namespace zeb

using namespace zeb;

void RGB2HLS(int red, int green, int blue, int* hue, int* saturation, int* lightness, int is16) {
  const Hls color = is16 ? hlsOfAny<uint16_t>(red, green, blue) : hlsOfAny<uint8_t>(red, green, blue);
  store(hue, color.hue);
  store(saturation, color.saturation);
  store(lightness, color.lightness);
}

// Hue wraps round while the other two are clamped. Lightness comes before saturation here, but
// after it in `RGB2HLS`.
void HLS2RGB(int hue, int lightness, int saturation, int* red, int* green, int* blue, int is16) {
  const Hls given{withinCircle(hue, IMG_HUE_CIRCLE), std::clamp(lightness, 0, IMG_HLS_MAX),
                  std::clamp(saturation, 0, IMG_HLS_MAX)};
  const Bgr color = is16 ? bgrOf<uint16_t>(given) : bgrOf<uint8_t>(given);
  store(red, color[kRed]);
  store(green, color[kGreen]);
  store(blue, color[kBlue]);
}

void IMGMakeHLSAdjustments(CLR_COLORSPEC in, CLR_COLORSPEC* out, int hue, int lightness, int saturation,
                           const ColorSystem::ColorContext& context) {
  if (!out || !WClrConvert::ConvertColorSpec(*out, CLR_HLS, in, context)) return;
  // Hues are in whole degrees here, and the sum is taken in 64 bits so that no `hue` can overflow
  // it. A hue of 350 turned by 20 gives 10.
  CLR_COLORSPEC::MakeHLS(*out, static_cast<uint16_t>(withinCircle(int64_t{hue} + out->GetHLSHue(), 360)),
                         movedByPercent(out->GetHLSLightness(), lightness),
                         movedByPercent(out->GetHLSSaturation(), saturation));
}

void IMGCalculateHLSAdjustments(CLR_COLORSPEC from, CLR_COLORSPEC to, int* hue, int* lightness, int* saturation,
                                const ColorSystem::ColorContext& context) {
  WClrConvert::ConvertColorSpec(from, CLR_HLS, from, context);
  WClrConvert::ConvertColorSpec(to, CLR_HLS, to, context);
  const int turn = withinCircle(to.GetHLSHue() - from.GetHLSHue(), 360);
  // Takes the shorter way round, in -179..180: from 10 to 350 the turn of 340 becomes -20.
  store(hue, turn > 180 ? turn - 360 : turn);
  store(lightness, Percents::between(from.GetHLSLightness(), to.GetHLSLightness()));
  store(saturation, Percents::between(from.GetHLSSaturation(), to.GetHLSSaturation()));
}
