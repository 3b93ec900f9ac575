// Tone adjustments: effects that pass each sample through a curve, and the builders of such curves.
#pragma once

#include <zebimg/effects/engine.h>

// ---- Table effects --------------------------------------------------------------------------------------------------
// These six serve every image type but the one-bit one, and have no alpha form. CMYK and Lab pixels go through RGB and
// back; an image of one plane takes the red curve. By number, they change a paletted image's palette.

struct BCIParams {
  int32_t brightness = 0;
  int32_t contrast = 0;
  int32_t intensity = 0;
};

/// Brightness adds to every sample, contrast spreads them about mid grey, intensity scales them. Percent, -100..100.
ZEB_API IMGMAPPARAMS* IMGAdjustBCIPrep(unsigned imageType, int brightness, int contrast, int intensity);

struct ColorBalanceParams {
  int32_t shadows = 1;
  int32_t midtones = 1;
  int32_t highlights = 1;
  int32_t preserveLuminance = 1;
  int32_t cyanRed = 0;
  int32_t magentaGreen = 0;
  int32_t yellowBlue = 0;
};

/// Shifts red, green and blue by -100..100 8-bit levels. `shadows`, `midtones` and `highlights` weigh the shift in
/// their ranges (usually 0 or 1; not clamped). `preserveLuminance` takes the resulting change of luminance out again.
ZEB_API IMGMAPPARAMS* IMGAdjustCBalancePrep(unsigned imageType, int cyanRed, int magentaGreen, int yellowBlue,
                                            int shadows, int midtones, int highlights, int preserveLuminance);

struct PosterizeParams {
  int32_t levels = 4;
};

/// Rounds samples to multiples of full scale / (`levels` - 1); `levels` is 2..32. The step is a whole number, so where
/// it does not divide full scale there may be one more level, or the top one stays below white.
ZEB_API IMGMAPPARAMS* IMGPosterizePrep(unsigned imageType, int levels);

/// Shows one bit of each channel as full scale or 0. Bits are 0..7, or 0..15 for 16-bit samples.
ZEB_API IMGMAPPARAMS* IMGBitPlanesPrep(unsigned imageType, int redBit, int greenBit, int blueBit);

struct GammaParams {
  int32_t gamma = 100;
};

/// Gamma in hundredths, 1..10000; above 100 lightens.
ZEB_API IMGMAPPARAMS* IMGGammaPrep(unsigned imageType, int gamma);

struct SolarizeParams {
  int32_t level = 127;
};

/// A curve that rises from black to `level` (0..255) at mid grey, and falls to black again.
ZEB_API IMGMAPPARAMS* IMGSolarizePrep(unsigned imageType, int level);

// ---- Invert ---------------------------------------------------------------------------------------------------------

struct InvertParams {
  int32_t unused = 0;
};

/// Every sample becomes full scale minus itself. Serves every image type and leaves alpha alone. It reports no progress
/// and cannot be cancelled.
ZEB_API IMGMAPPARAMS* IMGInvertPrep(unsigned imageType);

// ---- Tone maps ------------------------------------------------------------------------------------------------------

/// Entry 0 of each array is for all channels, entries 1 to 4 for the channels in logical order.
struct LevelsParams {
  int32_t inLow[5] = {};
  int32_t gamma[5] = {100, 100, 100, 100, 100};
  int32_t inHigh[5] = {255, 255, 255, 255, 255};
  int32_t outLow[5] = {};
  int32_t outHigh[5] = {255, 255, 255, 255, 255};
  int32_t spare = 0;
  int32_t clipLow = 5;
  int32_t clipHigh = 5;
  int32_t automatic = 0;
  int32_t hostLow[5] = {};  ///< This and what follows is kept for the host, never read.
  int32_t hostHigh[5] = {255, 255, 255, 255, 255};
  int32_t reserved[8] = {};
};

struct SampleTargetParams {
  CLR_COLORSPEC shadowSample;
  CLR_COLORSPEC shadowTarget;
  CLR_COLORSPEC midtoneSample;
  CLR_COLORSPEC midtoneTarget;
  CLR_COLORSPEC highlightSample;
  CLR_COLORSPEC highlightTarget;
  int32_t channel = 0;
  int32_t useShadows = 0;
  int32_t useMidtones = 0;
  int32_t useHighlights = 0;
  int32_t allChannels = 1;
};

struct ToneMapParams {
  uint8_t* table = nullptr;
  void* spare = nullptr;
};

struct ThresholdParams {
  int32_t channel = 0;
  int32_t mode = 0;
  int32_t low = 0;
  int32_t threshold = 127;
  int32_t high = 255;
  int32_t spare = 0;
  uint8_t* table = nullptr;
};

struct ExposureParams {
  int32_t level = 4;
};

inline constexpr int IMG_MAX_GRADIENT_STOPS = 101;

struct GradientMapLensParams {
  int16_t count = 2;
  uint16_t positions[IMG_MAX_GRADIENT_STOPS] = {0, 100};
  CLR_COLORSPEC colors[IMG_MAX_GRADIENT_STOPS] = {{CLR_RGB, {0, 0, 0}}, {CLR_RGB, {255, 255, 255}}};
};
