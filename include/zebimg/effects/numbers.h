// Effects by number.
#pragma once

#include <zebimg/effects/engine.h>

/// The numbers that `IMGDoEffect` serves, each with the type of its parameter record.
enum IMG_EFFECT : int {
  IMG_EFFECT_NONE = 0,
  IMG_EFFECT_HSL_EXTENDED = 1,          ///< `HSLExtendedParams`
  IMG_EFFECT_BCI = 2,                   ///< `BCIParams`
  IMG_EFFECT_GAMMA = 3,                 ///< `GammaParams`
  IMG_EFFECT_POSTERIZE = 4,             ///< `PosterizeParams`
  IMG_EFFECT_COLOR_BALANCE = 5,         ///< `ColorBalanceParams`
  IMG_EFFECT_REPLACE_COLORS = 6,        ///< `ReplaceColorsParams`
  IMG_EFFECT_LEVELS = 7,                ///< `LevelsParams`
  IMG_EFFECT_SAMPLE_TARGET = 8,         ///< `SampleTargetParams`
  IMG_EFFECT_TONE_MAP = 9,              ///< `ToneMapParams`
  IMG_EFFECT_DESATURATE = 11,           ///< `DesaturateParams`
  IMG_EFFECT_PIXELATE = 16,             ///< `PixelateParams`
  IMG_EFFECT_USER_KERNEL = 23,          ///< `UserKernelParams`
  IMG_EFFECT_SCATTER = 37,              ///< `ScatterParams`
  IMG_EFFECT_GAUSSIAN_BLUR = 41,        ///< `GaussianBlurParams`
  IMG_EFFECT_JAGGY_DESPECKLE = 42,      ///< `JaggyDespeckleParams`
  IMG_EFFECT_SMOOTH = 46,               ///< `SmoothParams`
  IMG_EFFECT_SOFTEN = 47,               ///< `SoftenParams`
  IMG_EFFECT_PSYCHEDELIC = 50,          ///< `PsychedelicParams`
  IMG_EFFECT_SOLARIZE = 51,             ///< `SolarizeParams`
  IMG_EFFECT_ADD_NOISE = 52,            ///< `AddNoiseParams`
  IMG_EFFECT_DUST_SCRATCH = 54,         ///< `DustScratchParams`
  IMG_EFFECT_MEDIAN = 56,               ///< `MedianParams`
  IMG_EFFECT_REMOVE_NOISE = 58,         ///< `RemoveNoiseParams`
  IMG_EFFECT_SHARPEN = 66,              ///< `SharpenParams`
  IMG_EFFECT_UNSHARP_MASK = 67,         ///< `UnsharpMaskParams`
  IMG_EFFECT_THRESHOLD = 72,            ///< `ThresholdParams`
  IMG_EFFECT_INVERT = 73,               ///< `InvertParams`
  IMG_EFFECT_CONVERT_TO_PALETTED = 74,  ///< `IMG_CONVERTTOPALETTED_PARAMS`
  IMG_EFFECT_SELECTIVE_COLOR = 75,      ///< `SelectiveColorParams`
  IMG_EFFECT_SCAN_AUTO_CROP = 76,       ///< `ScanAutoCropParams`
  IMG_EFFECT_SCAN_BACKGROUND = 77,      ///< `ScanBackgroundParams`
  IMG_EFFECT_SCAN_DESKEW = 78,          ///< `ScanDeskewParams`
  IMG_EFFECT_SCAN_NOISE = 80,           ///< `ScanNoiseParams`
  IMG_EFFECT_EXPOSURE = 82,             ///< `ExposureParams`
  IMG_EFFECT_CHAIN = 84,                ///< `IMG_MULTIEFFECT_PARAMS`
  IMG_EFFECT_BW_LENS = 127,             ///< `BWLensParams`
  IMG_EFFECT_CHANNEL_MIXER = 128,       ///< `ChannelMixerParams`
  IMG_EFFECT_PHOTO_FILTER = 129,        ///< `PhotoFilterParams`
  IMG_EFFECT_GRADIENT_MAP = 130,        ///< `GradientMapLensParams`
  IMG_EFFECT_VIBRANCE = 131,            ///< `VibranceParams`
  IMG_EFFECT_GAUSSIAN_BLUR_LENS = 132,  ///< `GaussianBlurLensParams`

  // These only appear as a prepared record's `kind`; their effects are reached through their Preps.
  IMG_EFFECT_FFT = 12,
  IMG_EFFECT_EDGE_DETECT = 14,
  IMG_EFFECT_RIPPLE = 18,
  IMG_EFFECT_SWIRL = 20,
  IMG_EFFECT_CONTOUR = 22,
  IMG_EFFECT_EMBOSS = 28,
  IMG_EFFECT_MAP_SPHERE = 29,
  IMG_EFFECT_PINCH = 33,
  IMG_EFFECT_ZIGZAG = 34,
  IMG_EFFECT_DIRECTIONAL_SMOOTH = 40,
  IMG_EFFECT_LOW_PASS = 43,
  IMG_EFFECT_MOTION_BLUR = 44,
  IMG_EFFECT_RADIAL_BLUR = 45,
  IMG_EFFECT_DIFFUSE = 53,
  IMG_EFFECT_MAXIMUM = 55,
  IMG_EFFECT_MINIMUM = 57,
  IMG_EFFECT_LIGHTING = 61,
  IMG_EFFECT_ADAPTIVE_UNSHARP = 62,
  IMG_EFFECT_DIRECTIONAL_SHARPEN = 63,
  IMG_EFFECT_FIND_EDGES = 64,
  IMG_EFFECT_HIGH_PASS = 65,
  IMG_EFFECT_DEINTERLACE = 68,
  IMG_EFFECT_SCAN_MOIRE = 79,
  IMG_EFFECT_MAP_CYLINDER = 90,
  IMG_EFFECT_LOCAL_EQUALIZE = 121,
};

/// A new parameter record with the effect's defaults; null for a number that is not served, or when memory runs out.
ZEB_API void* IMGCreateEffectParams(int effect);

/// Deletes a record of that effect, with a chain's nodes or a cached palette. Null, and a number that is not served,
/// are ignored: nothing is freed.
ZEB_API void IMGDeleteEffectParams(int effect, void* params);

/// Prepares, applies and deletes an effect. Answers 1 when it ran to its end, else 0 (cancellation included).
///
/// All pointers but the record and the images may be null. The bounds then are the whole source, the area is the
/// bounds, the destination rectangle is the area moved to the origin, and the colour is white. The destination
/// rectangle must have the area's size, and the destination image at least that.
ZEB_API int IMGDoEffect(int effect, void* params, _RIMAGE* src, const tagRECT* srcArea, const tagRECT* srcBounds,
                        _RIMAGE* dst, const tagRECT* dstRect, IMGPROGRESS* progress, const CLR_COLORSPEC* color,
                        const ColorSystem::ColorContext& context);

/// The first half of `IMGDoEffect`: a prepared record that the caller owns, or null. `paletteCapable` (may be null)
/// receives 1 for the colour and table effects, which are prepared for RGB when the source is paletted.
ZEB_API IMGMAPPARAMS* IMGPrepareEffect(int effect, void* params, _RIMAGE* src, const tagRECT* srcArea,
                                       const tagRECT* srcBounds, _RIMAGE* dst, const tagRECT* dstRect,
                                       int* paletteCapable, const ColorSystem::ColorContext& context);

/// The second half, with the same defaults and answer; `params` is not read.
///
/// With `paletteCapable` set and a paletted source, the effect runs on the palette: the destination rectangle receives
/// the source's indices, and the destination's palette the processed entries. It must have a palette with at least as
/// many; if that is the source's own, it gets a copy first, which it owns.
ZEB_API int IMGApply(int effect, void* params, IMGMAPPARAMS* prepared, _RIMAGE* src, const tagRECT* srcArea,
                     const tagRECT* srcBounds, _RIMAGE* dst, const tagRECT* dstRect, IMGPROGRESS* progress,
                     const CLR_COLORSPEC* color, const ColorSystem::ColorContext& context, int paletteCapable);
