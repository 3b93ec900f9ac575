// Colour adjustments: effects that look at a pixel's channels together. By number, each of them changes a paletted
// image's palette. A Prep answers a record that the caller deletes, or null when memory runs out.
#pragma once

#include <zebimg/effects/engine.h>

// ---- Single colours -------------------------------------------------------------------------------------------------

/// Fixed-point hues are below this: red 0, yellow 1024, green 2048, cyan 3072, blue 4096, magenta 5120.
inline constexpr int IMG_HUE_CIRCLE = 6144;
/// Full lightness or saturation in fixed point.
inline constexpr int IMG_HLS_MAX = 1024;

/// Samples, clamped to 0..255 or with `is16` to 0..65535, to fixed-point HLS. A grey has hue and saturation 0. Mind
/// that saturation comes before lightness here. Results whose pointers are null are left out.
ZEB_API void RGB2HLS(int red, int green, int blue, int* hue, int* saturation, int* lightness, int is16);

/// The way back; the hue is taken around the circle, the others are clamped. Both ways truncate, so a round trip may
/// darken a sample: the grey 128 comes back as 127.
ZEB_API void HLS2RGB(int hue, int lightness, int saturation, int* red, int* green, int* blue, int is16);

/// Makes `out` the `CLR_HLS` colour that `in` becomes when turned by `hue` degrees and moved by `lightness` and
/// `saturation` percent (-100..100) of the way to 0 or to 255. It is no colour if `in` is none, or an index.
ZEB_API void IMGMakeHLSAdjustments(CLR_COLORSPEC in, CLR_COLORSPEC* out, int hue, int lightness, int saturation,
                                   const ColorSystem::ColorContext& context);

/// The three such amounts that lead from one colour to another; the hue is -179..180. No colour counts as black.
ZEB_API void IMGCalculateHLSAdjustments(CLR_COLORSPEC from, CLR_COLORSPEC to, int* hue, int* lightness, int* saturation,
                                        const ColorSystem::ColorContext& context);

// ---- Adjustments in HLS ---------------------------------------------------------------------------------------------
// These four serve RGB, 16-bit RGB and CMYK, and have no alpha form.
//
// Kept for compatibility: the two HSL adjustments take colours through the lossy round trip of `HLS2RGB` even when all
// settings are 0, and colours within a tenth of black or white then also lose saturation.

/// Turns hues by -180..180 degrees, and moves saturation and lightness by -100..100 percent of the way to their ends.
/// Greys change only with the lightness. CMYK pixels that change get as much black as their colour can take.
ZEB_API IMGMAPPARAMS* IMGAdjustHSLPrep(unsigned imageType, int hue, int saturation, int lightness);

struct DesaturateParams {
  int32_t unused = 0;
};

/// Every pixel becomes the grey halfway between its highest and its lowest channel; in CMYK, of black ink alone.
/// Its record keeps no table and no parameter object: the grey is scaled from the lightness by arithmetic.
ZEB_API IMGMAPPARAMS* IMGDesaturatePrep(unsigned imageType);

/// The entries of HSL extended's arrays.
enum IMG_HSL_RANGE : int {
  IMG_HSL_MASTER = 0,
  IMG_HSL_RED,
  IMG_HSL_YELLOW,
  IMG_HSL_GREEN,
  IMG_HSL_CYAN,
  IMG_HSL_BLUE,
  IMG_HSL_MAGENTA,
  IMG_HSL_GRAY,
};

/// The last entry of each array is not read.
struct HSLExtendedParams {
  int32_t hue[9] = {};
  int32_t saturation[9] = {};
  int32_t lightness[9] = {};
};

/// The HSL adjustment with a master setting and one for each hue range, blended between the ranges. Each array has an
/// entry for each `IMG_HSL_RANGE`, and all but the last are clamped in place: hues to -180..180, the others to
/// -100..100. The master's hue is in degrees, a range's in thirds of a degree. With a null array the run is refused.
///
/// Greys are tinted instead: they get the hue 180 + `hue[IMG_HSL_GRAY]` degrees and the saturation of that entry, and
/// add its lightness to the master's. They are spared the round trip only if all three come to 0.
///
/// The record's `table1` holds 1537 entries of four signed 16-bit values (hue shift, saturation, lightness, and 1 where
/// the entry leaves the pixel as it was), one for each quarter hue step and the last for greys; `table2` and `table3`
/// are null.
ZEB_API IMGMAPPARAMS* IMGAdjustHSLExPrep(unsigned imageType, int hue[], int saturation[], int lightness[]);

/// The entries of selective colour's arrays. The last three act on pure greys only.
enum IMG_SELECTIVE_RANGE : int {
  IMG_SELECTIVE_REDS = 0,
  IMG_SELECTIVE_YELLOWS,
  IMG_SELECTIVE_GREENS,
  IMG_SELECTIVE_CYANS,
  IMG_SELECTIVE_BLUES,
  IMG_SELECTIVE_MAGENTAS,
  IMG_SELECTIVE_BLACKS,
  IMG_SELECTIVE_NEUTRALS,
  IMG_SELECTIVE_WHITES,
};

enum IMG_SELECTIVE_MODE : int {
  IMG_SELECTIVE_ABSOLUTE = 0,  ///< Percent of full cover.
  IMG_SELECTIVE_RELATIVE = 1,  ///< Percent of the ink that is there. Every mode but 0 means this.
};

struct SelectiveColorParams {
  int32_t cyan[9] = {};
  int32_t magenta[9] = {};
  int32_t yellow[9] = {};
  int32_t black[9] = {};
  int32_t mode = IMG_SELECTIVE_ABSOLUTE;
};

/// Adds or takes away each of the four inks by range; an RGB pixel counts as having as much black as it can. Each array
/// has a percentage for each `IMG_SELECTIVE_RANGE`, clamped in place to -100..100. With a null array the run is
/// refused.
///
/// The record's `table1` holds 1792 entries of four signed 32-bit amounts in sample units (cyan, magenta, yellow,
/// black, side by side), one for each quarter hue step and then one for each grey level; `effectWords[0]` is the mode.
ZEB_API IMGMAPPARAMS* IMGSelectiveColorPrep(unsigned imageType, int cyan[], int magenta[], int yellow[], int black[],
                                            int mode);

// ---- Replace colours ------------------------------------------------------------------------------------------------

struct ReplaceColorsParams {
  CLR_COLORSPEC from = {CLR_RGB};
  CLR_COLORSPEC to = {CLR_RGB};
  int32_t skipNeutral = 0;
  int32_t direct = 0;
  int32_t tolerance = 50;
};

/// Gives the pixels that match `from` the colour `to`. It stays on the calling thread and leaves alpha alone.
///
/// With `tolerance` 0, a pixel matches if it is `from` exactly, and becomes `to`. With 1..100 it matches if its hue is
/// within 180 x (tolerance / 100)^2 degrees; it then becomes `to` if `direct` is set, and is recoloured otherwise: it
/// takes the hue of `to`, and its lightness and saturation move as those of the two colours differ. Greys have the hue
/// of red, unless `skipNeutral` keeps them from matching.
///
/// It serves the types with byte samples. Recolouring takes all pixels of a CMYK or Lab image through RGB, also those
/// that do not match. Of a paletted image it copies the indices and changes the matching entries of the destination's
/// palette, for all who share that; there a colour may be an index, unless its hue is needed.
///
/// Null for another type, a tolerance outside 0..100 and a colour that is none.
///
/// By number a paletted image is prepared as RGB and its palette changed as a row of RGB pixels, so there neither
/// colour may be an index: such a run is refused.
ZEB_API IMGMAPPARAMS* IMGReplaceColorsPrep(unsigned imageType, CLR_COLORSPEC from, CLR_COLORSPEC to, int tolerance,
                                           int skipNeutral, int direct, const ColorSystem::ColorContext& context);

/// Draws how well each pixel of `srcRect` matches `color` into a mask or grey image, with the bottom-left pixel at
/// `origin`: 0 for no match, else from 64 at the edge of the tolerance to 255, times the source's alpha if it has one.
///
/// Answers `IMG_OK`, `IMG_ERR_MEMORY`, or `IMG_ERR_UNSUPPORTED` for what the Prep refuses, a null pointer, a mask of
/// another type and a rectangle that leaves the source. What falls outside the mask is left out.
ZEB_API int IMGReplaceColorsDrawMask(_RIMAGE* mask, const tagPOINT* origin, _RIMAGE* src, const tagRECT* srcRect,
                                     CLR_COLORSPEC color, int tolerance, int skipNeutral,
                                     const ColorSystem::ColorContext& context);

// ---- Lenses ---------------------------------------------------------------------------------------------------------
// Each Prep copies its record, and answers null without one. The lenses have no alpha form and report no progress of
// their own.
//
// Kept for compatibility: a lens transforms what the destination holds and never reads the source. Run it in place, or
// into a copy.

struct BWLensParams {
  /// How bright a full red, yellow, green, cyan, blue and magenta come out; not clamped.
  int32_t huePercent[6] = {40, 60, 40, 60, 20, 80};
  int32_t tintOn = 0;
  int32_t passThrough = 0;       ///< If set, nothing changes.
  double tintHue = 42.0;         ///< Degrees.
  double tintSaturation = 20.0;  ///< Percent, 0..100.
};

/// Turns RGB into greys whose brightness depends on the hue, and tints them if asked to. A grey keeps its level or
/// loses one.
///
/// Run by number after `ZebOpenCL::SetOpenCLEnabled(true)`, a whole RGB image without tint or pass-through goes to an
/// OpenCL device, if one works. That route reads the source, and its single precision can move a grey by up to 4
/// levels on random colours.
ZEB_API IMGMAPPARAMS* IMGBWLensPrep(unsigned imageType, BWLensParams* params);

struct ChannelMixerParams {
  /// If set, only the first row counts: it gives a grey, or the black of a pixel without other inks.
  int32_t monochrome = 0;
  int32_t cmyk = 2;  ///< 0 for an RGB image, anything else for a CMYK one.
  /// Percentages, a row for each output channel: the weights of the input channels, then a constant share of full
  /// scale. For RGB that is three rows of four, red first; for CMYK four rows of five.
  int16_t mix[20] = {};
};

/// Makes each channel a weighted sum of all. The run is refused unless the image has the type that `cmyk` says.
ZEB_API IMGMAPPARAMS* IMGChannelMixerPrep(unsigned imageType, ChannelMixerParams* params);

struct PhotoFilterParams {
  int32_t filterRed = 255;  ///< The filter's colour, 0..255.
  int32_t filterGreen = 0;
  int32_t filterBlue = 0;
  int32_t density = 100;           ///< Percent, 0..100, not clamped; 0 changes nothing.
  int32_t preserveLuminosity = 0;  ///< Keeps the lightness of an RGB or Lab pixel, and the black of a CMYK one.
};

/// Shows the picture as through a coloured glass. It serves RGB, and CMYK, grey and Lab by way of RGB.
///
/// Kept for compatibility: on other types of whole-byte pixels the run succeeds and changes nothing.
ZEB_API IMGMAPPARAMS* IMGPhotoFilterPrep(unsigned imageType, PhotoFilterParams* params);

/// Percent, -100..100, not clamped; 0 leaves that step out.
struct VibranceParams {
  int32_t vibrance = 0;
  int32_t saturation = 0;
};

/// For RGB. Vibrance saturates dull colours more than vivid ones and spares skin, or if negative dulls them all.
/// Saturation then spreads each pixel's channels about their mean. Greys stay grey.
///
/// Kept for compatibility: any vibrance but 0 takes a pixel through percentages and truncates it, which makes some
/// greys one level darker.
ZEB_API IMGMAPPARAMS* IMGVibrancePrep(unsigned imageType, VibranceParams* params);
