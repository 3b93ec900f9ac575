// The ambient brightness that goes with a light, for a host's light editor.

#include <zebimg/effects/lighting.h>

#include <cmath>
#include <utility>

#include "arithmetic/basics.h"
#include "arithmetic/hls.h"
#include "engine/routines.h"

namespace zeb {
namespace {

// The type whose pixel a colour's lightness is read from.
unsigned measuringType(unsigned imageType) {
  if (imageType == R_IMG_LAB) return R_IMG_LAB;
  return imageType == R_IMG_GRAY || imageType == R_IMG_MASK || imageType == R_IMG_GRAY16 || imageType == R_IMG_BW
             ? R_IMG_GRAY
             : R_IMG_RGB;
}

Bgr pixelOf(const CLR_COLORSPEC& color, unsigned type, const ColorSystem::ColorContext& context) {
  uint8_t bytes[3] = {};
  IMGColorSpecToPixel(context, color, bytes, type);
  return {bytes[0], bytes[1], bytes[2]};
}

}  // namespace
}  // namespace zeb

using namespace zeb;

int IMGComputeAmbientBrightness(CLR_COLORSPEC light, CLR_COLORSPEC ambient, int angle, int exponentPct,
                                int brightnessPct, int* inOutPct, int imageType,
                                const ColorSystem::ColorContext& context) {
  if (!inOutPct) return 0;
  const unsigned type = measuringType(imageType);
  const Bgr lightPixel = pixelOf(light, type, context), ambientPixel = pixelOf(ambient, type, context);
  const bool isRgb = type == R_IMG_RGB;
  const double fullScale = isRgb ? IMG_HLS_MAX : 255;
  const int64_t lightLevel = int64_t{isRgb ? lightnessOf<uint8_t>(lightPixel) : lightPixel[0]} * brightnessPct / 100;
  const double strength = static_cast<double>(lightLevel) / fullScale;
  const double ambientStrength = (isRgb ? roundedLightnessOf<uint8_t>(ambientPixel) : ambientPixel[0]) / fullScale;

  // The ambient light is to make up what the light's diffuse and specular shares leave of white.
  const double incidence = std::sin(angle * kRadiansPerDegree);
  const double rest = (1 - incidence * strength) - std::pow(incidence, 100.0 - exponentPct) * (strength * strength) * 2;
  const double percent = ambientStrength > 0 ? rest / ambientStrength * 100 : 0;
  const int result = percent > 0 && percent < 0x1p31 ? std::min(static_cast<int>(percent), 100) : 0;
  return std::exchange(*inOutPct, result) != result;
}
