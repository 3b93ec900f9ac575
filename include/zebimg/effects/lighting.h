// Lighting effects, and helpers for a host's light editor.
#pragma once

#include <zebimg/effects/engine.h>

enum IMG_LIGHT_TYPE : int32_t {
  IMG_LIGHT_AMBIENT = 0,      ///< Lifts every pixel alike.
  IMG_LIGHT_SPOT = 1,         ///< A point light that shines into a cone with a soft edge.
  IMG_LIGHT_POINT = 2,        ///< Falls off with the square of the distance.
  IMG_LIGHT_DIRECTIONAL = 3,  ///< Comes from one direction everywhere.
};

/// What the picture's relief is taken from. A pixel of one plane gives its only byte for all of them.
enum IMG_BUMP_SOURCE : int32_t {
  IMG_BUMP_LUMINANCE = -1,  ///< Kept for compatibility: on one plane this relief is a tenth as high as the others.
  IMG_BUMP_NONE = 0,
  IMG_BUMP_FIRST_BYTE = 1,  ///< Any value that is not named here means the same.
  IMG_BUMP_SECOND_BYTE = 2,
  IMG_BUMP_THIRD_BYTE = 3,
};

/// The settings that all lights of an effect point to. The relief is made by those of the first light.
struct LIGHTINGFXSETTINGS {
  int32_t bumpSource;       ///< An `IMG_BUMP_SOURCE`.
  int32_t bumpDepth;        ///< Percent, -100..100; below 0 the relief is turned inside out.
  int32_t contrast;         ///< Percent; applied only with a bump source.
  int32_t globalIntensity;  ///< Percent; multiplies every light's intensity.
};

/// One light. Lengths are measured by the size of the run's `srcBounds`, s = sqrt(width x height).
struct LIGHTSOURCETYPE {
  float posX;  ///< Right of the centre, in units of s.
  float posY;  ///< Below the centre, in units of s.
  CLR_COLORSPEC lightColor;
  int32_t lightType;    ///< An `IMG_LIGHT_TYPE`; any other value adds nothing.
  int32_t height;       ///< Above the picture, in units of s / 450.
  int32_t azimuth;      ///< Degrees: 0 points to the picture's top, 90 to its right.
  int32_t elevation;    ///< Degrees: 90 points straight down onto the picture.
  int32_t intensity;    ///< Percent.
  int32_t coneAngle;    ///< A spot's full opening, in degrees.
  int32_t focus;        ///< The fully lit share of that, in percent, 1..100.
  int32_t pushToWhite;  ///< Percent by which the picture is moved toward white before it is lit.
  LIGHTINGFXSETTINGS* settings;
  int32_t enabled;
};

/// Relights a picture: it starts black, and each enabled light adds its share.
///
/// The lights and their settings stay the caller's, who may change them between runs; they must outlive the effect. The
/// Prep clamps `focus` and `bumpDepth` in them, writing only those that lie out of range, so that threads may prepare
/// from the same lights at once. `unused` is not read. Null lights or settings end a run with
/// `IMG_ERR_UNSUPPORTED`, a spot whose inner cone is 0 or 360 degrees wide with `IMG_ERR_FAILED`, both before anything
/// is written. Serves RGB, Lab (lit as if it were RGB) and the byte types of one plane; no alpha form.
ZEB_API IMGMAPPARAMS* IMGLightingEffectsPrep(unsigned imageType, int nLights, LIGHTSOURCETYPE* lights, int16_t* unused);

/// The pixels that one unit of a light's `height` stands for on a picture of this size. `light` is not read.
ZEB_API double LFXGetScaleFactorOther(LIGHTSOURCETYPE* light, int width, int height);

/// Writes the unit vector along which a light shines into `vector[0..2]`: rightward, downward, and toward the picture.
ZEB_API void CalcSourceDirVector(LIGHTSOURCETYPE* light, double* vector);

enum IMG_LIGHT_SPAN : int {
  IMG_SPAN_NONE = 0,       ///< The cone misses the row.
  IMG_SPAN_COLUMNS = 1,    ///< It covers the columns `*left` to `*right`.
  IMG_SPAN_TEST_EACH = 2,  ///< It is wider than 180 degrees and leaves a gap: each pixel must be tested.
};

/// Finds where a row of `width` columns lies inside a spot's cone, which is where, with r = x - `lightX`,
/// (`dirX` r + `rowDot`) / sqrt(r r + `rowDist2`) >= `cosOuter`. Answers an `IMG_LIGHT_SPAN`.
ZEB_API int GetScanLineEndpoints(int* left, int* right, double rowDot, double rowDist2, double dirX, int lightX,
                                 double cosOuter, int width);

/// The brightness, 0..100 percent, at which `ambient` makes up what a light leaves of white. The light has the colour
/// `light` at `brightnessPct` percent and stands `angle` degrees above the picture; its highlight has the exponent
/// 100 - `exponentPct`. A black ambient colour gives 0.
///
/// The colours are measured by their grey for the grey, mask and one-bit types, by L for Lab, and by their RGB
/// lightness for all others. Stores the result in `*inOutPct`, and answers 1 if that changed it, else 0 (also for
/// null).
ZEB_API int IMGComputeAmbientBrightness(CLR_COLORSPEC light, CLR_COLORSPEC ambient, int angle, int exponentPct,
                                        int brightnessPct, int* inOutPct, int imageType,
                                        const ColorSystem::ColorContext& context);
