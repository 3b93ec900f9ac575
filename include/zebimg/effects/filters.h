// Filters that look at a pixel's neighbourhood, and noise.
#pragma once

#include <zebimg/effects/engine.h>

struct UserKernelParams {
  int32_t kernel[25] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  int32_t divisor = 1;
  int32_t offset = 0;
  int32_t lightnessOnly = 0;
};

struct JaggyDespeckleParams {
  int32_t width = 3;
  int32_t height = 3;
};

struct SharpenParams {
  int32_t level = 25;
  int32_t threshold = 0;
  int32_t lightnessOnly = 0;
};

// ---- 3 x 3 filters --------------------------------------------------------------------------------------------------
// Each sample is computed from the nine of its plane around it, the edge pixels of `srcBounds` being repeated outward.
// These ten serve the types with byte samples, and have no alpha form.

struct SmoothParams {
  int32_t level = 50;
};

/// Moves each sample `level` percent (0..100) of the way to the mean of the nine, in which it counts twice.
ZEB_API IMGMAPPARAMS* IMGCnvSmoothPrep(unsigned imageType, int level);

struct SoftenParams {
  int32_t level = 50;
};

/// The same with the weights 1 2 1 / 2 4 2 / 1 2 1; `level` is 1..100.
ZEB_API IMGMAPPARAMS* IMGCnvSoftenPrep(unsigned imageType, int level);

/// Smooths along edges but not across them: of the four lines of three samples through a sample, it takes the one whose
/// mean is nearest, and moves the sample `level` percent (0..100) of the way there.
ZEB_API IMGMAPPARAMS* IMGCnvDirectionalSmoothPrep(unsigned imageType, int level);

/// Takes the line whose mean is farthest, and pushes the sample away from it by `level` percent (0..100) of the gap.
ZEB_API IMGMAPPARAMS* IMGCnvDirectionalSharpenPrep(unsigned imageType, int level);

/// Adds up to `level` percent (1..100) of a sample's difference from the mean, the more so the more the nine vary.
ZEB_API IMGMAPPARAMS* IMGCnvAdaptiveUnsharpPrep(unsigned imageType, int level);

struct PsychedelicParams {
  int32_t level = 127;
};

/// Garish false colours: the third plane, or a lone one, is darkened, and the others are brightened. `level` is 1..255.
/// Kept for compatibility: the change wraps around in 16 bits, which folds the tones into bands.
ZEB_API IMGMAPPARAMS* IMGCnvPsychedelicPrep(unsigned imageType, int level);

struct RemoveNoiseParams {
  int32_t threshold = 127;
  int32_t automatic = 1;
};

/// Replaces a sample by the median of the nine where they differ by more than `threshold` (0..255), or, with
/// `automatic` set, everywhere.
ZEB_API IMGMAPPARAMS* IMGCnvRemoveNoisePrep(unsigned imageType, int threshold, int automatic);

enum IMG_EDGE_DETECT_MODE : int { IMG_EDGE_DETECT_ON_WHITE, IMG_EDGE_DETECT_ON_BLACK, IMG_EDGE_DETECT_ON_COLOR };

/// Adds fine detail, magnified `sensitivity` times (1..10), to a background; a response above 160 is added to the
/// background's inverse. `colorMode` is an `IMG_EDGE_DETECT_MODE`, of which only the last reads `color`.
ZEB_API IMGMAPPARAMS* IMGCnvEdgeDetectPrep(unsigned imageType, int colorMode, int sensitivity, CLR_COLORSPEC color,
                                           const ColorSystem::ColorContext& context);

enum IMG_FIND_EDGES_MODE : int {
  IMG_FIND_EDGES_SOFT,   ///< The steeper an edge, the darker.
  IMG_FIND_EDGES_SOLID,  ///< Full ink or none.
};

/// Draws each plane's edges on white. `mode` is an `IMG_FIND_EDGES_MODE`; a higher `level` (1..100) shows fainter ones.
/// Kept for compatibility: in a Lab image a solid edge is not inked but takes its right-hand neighbour's sample.
ZEB_API IMGMAPPARAMS* IMGCnvFindEdgesPrep(unsigned imageType, int mode, int level);

enum IMG_CONTOUR_SIDE : int {
  IMG_CONTOUR_INSIDE,   ///< The outermost samples of the regions at or above the threshold.
  IMG_CONTOUR_OUTSIDE,  ///< The samples just outside the regions above it.
};

/// Draws on white, in full ink, where each plane crosses `threshold` (1..255). `invert` is an `IMG_CONTOUR_SIDE`.
/// Kept for compatibility: in a Lab image the line takes its right-hand neighbour's sample.
ZEB_API IMGMAPPARAMS* IMGCnvContourPrep(unsigned imageType, int invert, int threshold);

struct MedianParams {
  int32_t radius = 1;
};

struct DustScratchParams {
  int32_t radius = 1;
  int32_t threshold = 127;
};

struct PixelateParams {
  int32_t mode = 0;
  int32_t width = 10;
  int32_t height = 10;
  int32_t opacity = 100;
  int32_t centreX = 0;
  int32_t centreY = 0;
};

struct AddNoiseParams {
  int32_t noiseKind = 0;
  int32_t colorMode = 2;
  int32_t level = 50;
  int32_t density = 50;
  CLR_COLORSPEC color = {CLR_RGB};
};
