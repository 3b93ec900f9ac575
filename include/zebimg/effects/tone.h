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
// A tone table holds four curves of 256 bytes in logical order: red, green, blue; cyan, magenta, yellow, black; L, a,
// b; or grey. The builders fill such a table and leave alone the curves that they do not name. They take a paletted
// type for RGB, read histograms as `RIPHistogram` makes them, and do nothing when a pointer that they need is null.

inline constexpr int IMG_TONE_TABLE_SIZE = 4 * 256;

/// Where a channel is asked for, 1 to 4 are the channels in logical order and this is all of them.
inline constexpr int IMG_ALL_CHANNELS = 0;

struct ToneMapParams {
  uint8_t* table = nullptr;
  void* spare = nullptr;
};

/// Passes each sample through its channel's curve; a 16-bit sample goes by its 8-bit equivalent, and comes out as a
/// multiple of 257. `table` stays the caller's, is read at every run and must outlive the record. Null without a table,
/// and for the paletted and one-bit types; by number, it changes a paletted image's palette. It has no alpha form.
ZEB_API IMGMAPPARAMS* IMGToneMapPrep(unsigned imageType, uint8_t* table);
/// Two more names for the same.
ZEB_API IMGMAPPARAMS* IMGEqualizePrep(unsigned imageType, uint8_t* table);
ZEB_API IMGMAPPARAMS* IMGHistEqualizePrep(unsigned imageType, uint8_t* table);

/// The arguments of `IMGBuildXlateEqualize`. The histogram is that of the source's bounds.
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

/// Levels for each channel of the type. A gamma in hundredths (at least 1; above 100 lightens) acts first; then
/// `inLow`..`inHigh` is stretched to full range, and that is fitted into `outLow`..`outHigh`, all in 8-bit levels.
/// A reversed range inverts, and an empty input range is a step: what lies above its value becomes `outHigh`.
///
/// Each array has five entries: entry 0 is for all channels and acts last, entries 1 to 4 are the channels' own. A type
/// of one plane takes only entry 0, and Lab takes entries 0, 1 and 2 for L, a and b. With `autoFlag`, the curves start
/// as those of `IMGBuildXlateAutoEqualize`; only then is the histogram read. `reserved` is not read.
ZEB_API void IMGBuildXlateEqualize(unsigned imageType, const int32_t* histogram, uint8_t* table, const int* inLow,
                                   const int* inHigh, const int* outLow, const int* outHigh, const int* gamma,
                                   int reserved, int autoFlag, int clipHigh, int clipLow);

/// Stretches each channel's histogram to full range, giving up `clipHigh` and `clipLow` hundredths of a percent of the
/// pixels at its ends. Of Lab it stretches only L.
ZEB_API void IMGBuildXlateAutoEqualize(unsigned imageType, const int32_t* histogram, uint8_t* table, int clipHigh,
                                       int clipLow);

/// The arguments of `BuildXlateSampleTarget`. Preparing converts the colours, in this record, to the destination's
/// model. It fails for a Lab source, and when a pair that is in use holds no colour or an index.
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
  int32_t allChannels = 1;  ///< 1 overrides `channel`.
};

/// Curves that move each sample colour whose flag is set towards its target. The colours must be in the type's own
/// model: 8-bit RGB, CMYK or grey. With a `channel`, the other channels get the identity; grey ignores it. For Lab and
/// the one-bit type nothing is written.
ZEB_API void BuildXlateSampleTarget(unsigned imageType, int channel, int useShadow, CLR_COLORSPEC shadowSample,
                                    CLR_COLORSPEC shadowTarget, int useMid, CLR_COLORSPEC midSample,
                                    CLR_COLORSPEC midTarget, int useHighlight, CLR_COLORSPEC highlightSample,
                                    CLR_COLORSPEC highlightTarget, uint8_t* table);

/// How an equalised channel's level follows the share of the pixels at or below it.
enum IMG_EQUALIZE_CURVE : int { IMG_EQUALIZE_LINEAR = 0, IMG_EQUALIZE_CUBIC = 1 };

/// Equalises the histogram of one channel, or of each; the rest of the four curves become the identity. The arrays have
/// five entries, of which 1 to 4 are the channels' (also for grey and Lab). To tame the result, bins are first raised
/// to `floorPct` percent of the mean, and cut at `ceilPct` percent of the way from the mean to the peak: 0 and 100
/// leave them as they are. A channel without counts gets a curve of zeros.
ZEB_API void IMGBuildXlateHistEqualize(unsigned imageType, const int32_t* histogram, uint8_t* table, int channel,
                                       const int* curve, const int* floorPct, const int* ceilPct);

// ---- Threshold ------------------------------------------------------------------------------------------------------

enum IMG_THRESHOLD_MODE : int {
  IMG_THRESHOLD_KEEP_ABOVE = 0,  ///< What is not above the threshold becomes `low`.
  IMG_THRESHOLD_KEEP_BELOW = 1,  ///< What is not below it becomes `high`.
  IMG_THRESHOLD_TWO_LEVELS = 2,  ///< What is above it becomes `high`, the rest `low`.
};

struct ThresholdParams {
  int32_t channel = IMG_ALL_CHANNELS;
  int32_t mode = IMG_THRESHOLD_KEEP_ABOVE;
  int32_t low = 0;
  int32_t threshold = 127;
  int32_t high = 255;
  int32_t spare = 0;
  uint8_t* table = nullptr;
};

/// Compares each pixel's luminance (CMYK: its darkness) with `threshold` and keeps or replaces all its samples, or does
/// so with one channel alone; on one plane, every channel is that plane. Values are 8-bit levels: `threshold` is read
/// as signed, and `low` and `high` wrap. `table` is not read. Null for the paletted and one-bit types; a run in an
/// unknown mode is refused. It has no alpha form.
///
/// Kept for compatibility: CMYK exchanges the first two modes. A Lab pixel's bytes are taken for blue, green and red,
/// so its channel 1 is b. With `IMG_ALL_CHANNELS`, kept 16-bit samples are cut to multiples of 257.
ZEB_API IMGMAPPARAMS* IMGThresholdPrep(unsigned imageType, unsigned channel, unsigned mode, unsigned low,
                                       unsigned threshold, unsigned high, uint8_t* table);

// ---- Local equalisation ---------------------------------------------------------------------------------------------

/// Gives each pixel the brightness of its rank in a window of `width` x `height` pixels around it, which brings out
/// faint detail; a flat area turns nearly white. An even size counts as the next odd one, and one below 1 as 1. At the
/// source's bounds the window moves inward. Serves RGB, CMYK, grey, masks and Lab (only L changes), and has no alpha
/// form. Kept for compatibility: a run on any other type answers `IMG_ERR_MEMORY`.
ZEB_API IMGMAPPARAMS* IMGLocalHistPrep(unsigned imageType, int width, int height);

// ---- Exposure -------------------------------------------------------------------------------------------------------

enum IMG_EXPOSURE_LEVEL : int {
  IMG_EXPOSURE_QUARTER_MORE = 1,
  IMG_EXPOSURE_HALF_MORE = 2,
  IMG_EXPOSURE_LOGARITHMIC = 3,  ///< Lifts the shadows most, and black to 9.
  IMG_EXPOSURE_POWER = 4,
};

struct ExposureParams {
  int32_t level = IMG_EXPOSURE_POWER;
};

/// Raises every sample by one of four curves; `level` is clamped to them. A 16-bit sample goes by its 8-bit equivalent.
/// Serves every type but the one-bit one, and has no alpha form. Kept for compatibility: inks, Lab's a and b, and
/// palette indices are raised like any sample, so a CMYK picture darkens.
ZEB_API IMGMAPPARAMS* IMGExposurePrep(unsigned imageType, int level);

// ---- Gradient map ---------------------------------------------------------------------------------------------------

inline constexpr int IMG_MAX_GRADIENT_STOPS = 101;

struct GradientMapLensParams {
  int16_t count = 2;  ///< The stops in use. Fewer than 2 change nothing; more than there are count as all.
  uint16_t positions[IMG_MAX_GRADIENT_STOPS] = {0, 100};  ///< Ascending, from 0 for black to 100 for white.
  CLR_COLORSPEC colors[IMG_MAX_GRADIENT_STOPS] = {{CLR_RGB, {0, 0, 0}}, {CLR_RGB, {255, 255, 255}}};  ///< Any model.
};

/// Replaces each pixel by the gradient's colour at its brightness. The record is copied; null without one. Serves RGB,
/// CMYK, grey and Lab, and by number a paletted image's palette. It has no alpha form, reports no progress and cannot
/// be cancelled. A run that needs a stop which holds no colour, or an index, answers `IMG_ERR_FAILED`.
///
/// Kept for compatibility: it transforms what the destination holds and never reads the source. It leaves 16-bit, mask
/// and paletted pixels as they are, and answers `IMG_OK`. In RGB and grey, the blend between two stops that are less
/// than 5 apart runs from -15 to 85 percent.
ZEB_API IMGMAPPARAMS* IMGGradientMapLensPrep(unsigned imageType, const GradientMapLensParams* params);
