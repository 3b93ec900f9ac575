// Blurs, and the filters that are made from them.
//
// All serve the image types with byte samples, each plane on its own; a run on another type ends with
// `IMG_ERR_UNSUPPORTED`. Only the lens serves the 16-bit types too. A Prep answers null when memory runs out.
#pragma once

#include <zebimg/effects/engine.h>

// ---- Gaussian blur --------------------------------------------------------------------------------------------------

struct GaussianBlurParams {
  int32_t radius = 500;
};

/// `radius` is in hundredths of a pixel. Below 400 it counts in whole tenths, and below 20 the picture is copied; 190
/// to 199 share the weights of 180 to 189, so that a flat area stays as it is, as at every other radius. Above 1000 the
/// source area is scaled down, blurred and scaled up again, which reads nothing around it; otherwise the edge pixels of
/// `srcBounds` repeat outward.
///
/// With alpha on both images, the alpha is blurred too. Kept for compatibility: the colour then comes out multiplied by
/// the alpha.
ZEB_API IMGMAPPARAMS* IMGKrnGaussianBlurPrep(unsigned imageType, int radius);

/// Makes `effect`, an `IMGMAPPARAMS` that stays the caller's, the same blur for a radius below 400, whatever a Prep
/// made it before. It sets words 1 and 5, the row workers and the source-rectangle callback, clears the whole-image
/// functions and the chain mark, and may be called again with another radius. From 400 on, runs end with
/// `IMG_ERR_UNSUPPORTED`. Null is ignored.
ZEB_API void IMGGBlurPrep(int radius, void* effect);

struct GaussianBlurLensParams {
  int32_t radius = 20;
};

/// `RIPGaussianBlur` as an effect: `radius` is in pixels, and 0 or less only copies. It leaves alpha alone, reports no
/// progress and cannot be cancelled.
///
/// Kept for compatibility: it blurs the whole destination, whatever the rectangles, after copying the source into it
/// from the bottom-left corner of `srcRegion` on.
ZEB_API IMGMAPPARAMS* IMGKrnGaussianBlurLensPrep(unsigned imageType, int radius);

// ---- Low pass, high pass and unsharp mask ---------------------------------------------------------------------------
// These compare each sample with a triangular blur of `radius` pixels, 1..20, for which the edge pixels of `srcBounds`
// repeat outward. `percent` says how far the sample moves towards the filter's result.

/// The blur itself; `percent` is 0..100. With alpha on both images, the alpha is blurred too. Kept for compatibility:
/// the colour then comes out multiplied by the alpha.
ZEB_API IMGMAPPARAMS* IMGKrnLowPassPrep(unsigned imageType, int radius, int percent);

/// Mid grey plus the sample's difference from the blur; a sample that differs by 128 or more stays as it is. `percent`
/// is 1..100. It has no alpha form.
ZEB_API IMGMAPPARAMS* IMGKrnHighPassPrep(unsigned imageType, int radius, int percent);

struct UnsharpMaskParams {
  int32_t radius = 1;
  int32_t percent = 100;
  int32_t threshold = 0;
};

/// Sharpens by adding as much of the difference as exceeds `threshold`, 0..255. `percent` is 1..500. It has no alpha
/// form.
ZEB_API IMGMAPPARAMS* IMGKrnUnsharpMaskPrep(unsigned imageType, int radius, int percent, int threshold);

// ---- Motion and radial blur -----------------------------------------------------------------------------------------
// Both stay on the calling thread. A source with alpha is sampled by slightly different rules, and its colours are
// weighted by their alpha; the destination's alpha, if it has one, is blurred too. A pixel that meets nothing but
// transparent ones keeps the destination's colour.

/// What the motion blur takes for the part of a line that lies outside `srcBounds`.
enum IMG_MOTION_EDGE : int {
  /// Kept for compatibility: the record is made for no image type, so a run answers `IMG_OK` and changes nothing.
  IMG_MOTION_EDGE_UNTYPED = -1,
  IMG_MOTION_EDGE_CLIP = 0,       ///< Nothing: the line is shorter there.
  IMG_MOTION_EDGE_FILL = 1,       ///< The fill colour; for a source with alpha, nothing.
  IMG_MOTION_EDGE_REPLICATE = 2,  ///< The pixel at the edge.
};

/// Averages along a line of `distance` pixels, 1..999, that is centred on the pixel. `angle` is in degrees
/// anticlockwise from the horizontal; below -360 it counts as 0. `edgeMode` is clamped to an `IMG_MOTION_EDGE`. `fill`
/// (null: zero bytes) and `context` are read only for `IMG_MOTION_EDGE_FILL`, and only during this call.
///
/// The blurred alpha is the mean of the points that are not transparent, so an outline grows and stays hard.
ZEB_API IMGMAPPARAMS* IMGMotionBlurAnglePrep(unsigned imageType, int angle, int distance, int edgeMode,
                                             const CLR_COLORSPEC* fill, const ColorSystem::ColorContext& context);

/// The path along which the radial blur averages. Any other number is a zoom too.
enum IMG_RADIAL_MODE : int {
  IMG_RADIAL_SPIN = 0,  ///< An arc around the centre.
  IMG_RADIAL_ZOOM = 1,  ///< A piece of the ray from the centre.
};

/// `amount`, 1..100, is the arc's angle in degrees, or the piece's length in 200ths of the distance from the centre.
/// The centre is in source coordinates and may lie anywhere. `fast` (0 or not) takes about half as many samples.
///
/// Samples outside `srcBounds` do not count; for a source with alpha, those outside its alpha image do not. A pixel
/// without any keeps the destination's colour and alpha. The time grows with the length of the path.
ZEB_API IMGMAPPARAMS* IMGRadialBlurPrep(unsigned imageType, int mode, int amount, int centreX, int centreY, int fast);
