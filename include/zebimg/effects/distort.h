// Distortions, and their wireframe previews.
//
// A distortion asks of each destination pixel where in the source it comes from. Its shape follows `srcBounds`, centres
// are in the source's coordinates, and it runs on the calling thread. All serve the types with byte samples (RGB, CMYK,
// grey, paletted, Lab, mask), and move alpha with the colour when both images have it; otherwise alpha is left alone.
//
// By point, a position is read bilinearly in 64ths of a pixel, or as one pixel from a paletted image. Beyond a side of
// `srcRegion` that reaches the bounds, the edge pixels repeat; from the last pixel of a side that stops short of them,
// the run's colour shows (for the left and bottom sides: beyond it). With alpha, what comes from outside `srcRegion`
// becomes transparent and keeps its colour bytes.
//
// By area, a pixel is the mean of the source under its four corners. The edge of the bounds repeats, `srcRegion` and
// the colour play no part, and alpha is averaged like another channel. Kept for compatibility: so are palette indices.
// A pixel that the footprint's edges cut counts by exactly the share of it that is covered, and the mean is cut down to
// a whole level, so that an area of one colour keeps that colour.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebplatform/drawing.h>

/// As a centre coordinate of pinch, swirl or zigzag: the middle of `srcBounds`, in x and y.
inline constexpr int IMG_CENTRE_OF_BOUNDS = -60000;

/// The `quality` of swirl, ripple and zigzag, and the sphere's `sphereNearest`. Any value but 0 means by point.
enum IMG_SAMPLING : int { IMG_SAMPLE_BY_AREA = 0, IMG_SAMPLE_BY_POINT = 1 };

// ---- Wireframe preview ----------------------------------------------------------------------------------------------

/// Moves one point of a grid over `bounds`. It arrives cut to whole numbers in (x, y) and exactly in `outX` and `outY`,
/// which receive the moved point. The answer 0 stops the preview.
///
/// `state` is the caller's record for that function: zero-filled, with the distortion's parameters in its leading
/// fields. The first point derives the rest from `bounds`. A call with a null `outX` or `outY` resets the state, which
/// drops what was derived and frees what was allocated.
///
/// The functions of this header read neither `second` nor `image`. They answer 0 without a state, and for a point
/// without bounds.
using IMGWIREFRAMEPOINTPROC = int (*)(int x, int y, double* outX, double* outY, tagRECT* bounds, tagRECT* second,
                                      _RIMAGE* image, void* state);

/// Draws a grid over `bounds`, bent by `pointFn` (an `IMGWIREFRAMEPOINTPROC`), in black on white and scaled to fill the
/// bitmap. Points that leave the bitmap are drawn on its edge. `image`, `second` and `state` are only handed on.
///
/// `rows` horizontal and `columns` vertical lines reach from side to side, all moved by `origin` (may be null). Fewer
/// than 2 are one line, through the origin or else the middle; a count above both 1000 and ten a bitmap pixel of the
/// side that the lines cross is cut to the larger of the two. `step` is the distance between a line's points in bitmap
/// pixels, at least 0.1.
///
/// Answers 1, or 0 when it cannot draw or is stopped, which leaves the bitmap white. It always ends with a reset.
ZEB_API int IMGWireframePreview(HBITMAP bitmap, _RIMAGE* image, tagRECT* bounds, tagRECT* second, tagPOINT* origin,
                                int rows, int columns, double step, void* pointFn, void* state);

// ---- Pinch ----------------------------------------------------------------------------------------------------------

/// Squeezes (`amount` up to 100) or swells (down to -100) an ellipse of the bounds' size about the centre, by point.
/// Only `centreX` is tested for `IMG_CENTRE_OF_BOUNDS`.
ZEB_API IMGMAPPARAMS* IMGPinchPrep(unsigned imageType, int amount, int centreX, int centreY);

struct PINCHWIREFRAME {
  int32_t amount;   ///< Not clamped.
  int32_t centreX;  ///< Always a coordinate.
  int32_t centreY;
  int32_t initialised;  ///< This and what follows is derived.
  double exactCentreX;
  double exactCentreY;
  double invHalfWidth;
  double invHalfHeight;
  double strength;
  double halfWidth;
  double halfHeight;
  int32_t squeezes;
};

/// The point function for a `PINCHWIREFRAME`. It moves the exact point.
ZEB_API int IMGPinchWireframePoint(int x, int y, double* outX, double* outY, tagRECT* bounds, tagRECT* second,
                                   _RIMAGE* image, void* state);

// ---- Swirl ----------------------------------------------------------------------------------------------------------

/// Turns an ellipse of the bounds' size by `angle` degrees (-3959..3959) at its centre and not at all at its rim. Only
/// `centreX` is tested for `IMG_CENTRE_OF_BOUNDS`. `quality` is an `IMG_SAMPLING`.
///
/// Kept for compatibility: a positive angle turns anticlockwise by point and clockwise by area, and by area the inside
/// of the ellipse also moves half a pixel right and up.
ZEB_API IMGMAPPARAMS* IMGSwirlPrep(unsigned imageType, int angle, int centreX, int centreY, int quality);

struct SWIRLWIREFRAME {
  int32_t angle;    ///< Not clamped.
  int32_t centreX;  ///< Always a coordinate.
  int32_t centreY;
  int32_t initialised;  ///< This and what follows is derived.
  double exactCentreX;
  double exactCentreY;
  double invHalfWidth;
  double invHalfHeight;
  double radians;
  double halfWidth;
  double halfHeight;
  int32_t clockwise;  ///< Starts as 1, the sense of sampling by area; clear it after the first point for the other.
};

/// The point function for a `SWIRLWIREFRAME`. It moves the exact point.
ZEB_API int IMGSwirlWireframePoint(int x, int y, double* outX, double* outY, tagRECT* bounds, tagRECT* second,
                                   _RIMAGE* image, void* state);

// ---- Ripple ---------------------------------------------------------------------------------------------------------

/// Any value but 0 means the harmonic form.
enum IMG_RIPPLE_WAVE : int {
  IMG_RIPPLE_SINE = 0,
  IMG_RIPPLE_HARMONIC = 1,  ///< A shifted sine with its third harmonic.
};

/// Sways the picture along the direction `angle` (degrees, 0..180) by a wave that runs across it, and with
/// `perpendicular` set by a second one at right angles. `period` (1..100) is in percent of the mean of the bounds'
/// sides, `amplitude` (0..100) and `perpendicularAmplitude` (1..100) in percent of half that. `waveForm` is an
/// `IMG_RIPPLE_WAVE`, `quality` an `IMG_SAMPLING`.
///
/// Kept for compatibility: by point, a sample takes at most 61/64 of its right or upper neighbour.
ZEB_API IMGMAPPARAMS* IMGRipplePrep(unsigned imageType, int perpendicular, int waveForm, int period, int amplitude,
                                    int perpendicularAmplitude, int angle, int quality);

struct RIPPLEWIREFRAME {
  int32_t isSet;  ///< Set by a point, cleared by a reset.
  int64_t skip;   ///< Unless this is 0, points stay where they are.
  int32_t perpendicular;
  int32_t waveForm;
  int32_t period;     ///< Each point clamps this and what follows in place.
  int32_t amplitude;  ///< At least 1 here.
  int32_t perpendicularAmplitude;
  int32_t angle;
};

/// The point function for a `RIPPLEWIREFRAME`. It moves the whole-number point to where the effect would read it, not
/// to where the effect shows it.
ZEB_API int IMGRippleWireframePoint(int x, int y, double* outX, double* outY, tagRECT* bounds, tagRECT* second,
                                    _RIMAGE* image, void* state);

// ---- Zigzag ---------------------------------------------------------------------------------------------------------

enum IMG_ZIGZAG_STYLE : int {
  IMG_ZIGZAG_DIAGONAL = 0,  ///< Rings, falling in height outward, that shift pixels along the diagonal.
  IMG_ZIGZAG_RADIAL = 1,    ///< The same rings pushing them along the radius.
  IMG_ZIGZAG_TURN = 2,      ///< The whole picture turned to and fro about the centre.
};

/// Moves pixels by `waves` waves that run from the centre to an ellipse of the bounds' size. `amplitude` is in percent
/// of a quarter of the shorter side, or of a quarter turn; the turn dies away to exp(-`damping` / 10) at the ellipse.
/// Nothing is clamped. Either coordinate may be `IMG_CENTRE_OF_BOUNDS`. `quality` is an `IMG_SAMPLING`.
///
/// A `style` that is no `IMG_ZIGZAG_STYLE` ends the run with `IMG_ERR_UNSUPPORTED`; pixels more than 2^18 from the
/// centre are too far for the table of waves, and end it with `IMG_ERR_MEMORY`.
///
/// Kept for compatibility: the rings move the whole picture half a pixel right and up (a paletted one a whole pixel),
/// and a record keeps the waves of its first run's bounds until a run reaches farther from its centre. With alpha on
/// both images, a sample by point that lies inside `srcRegion` moves down and left by that half pixel only as far as
/// the region's left and bottom sides, so that the region's first column and row do not turn transparent.
ZEB_API IMGMAPPARAMS* IMGZigzagPrep(unsigned imageType, int waves, int amplitude, int damping, int style, int centreX,
                                    int centreY, int quality);

struct ZIGZAGWIREFRAME {
  int32_t waves;
  int32_t amplitude;
  int32_t damping;
  int32_t style;
  int32_t centreX;  ///< If either is `IMG_CENTRE_OF_BOUNDS`, the first point overwrites both.
  int32_t centreY;
  double* table;  ///< This and what follows is derived. Only a reset may free it.
  double scaleX;
  double scaleY;
  double invScaleX;
  double invScaleY;
};

/// The point function for a `ZIGZAGWIREFRAME`. It moves the whole-number point, and answers 0 for an unknown style or
/// when the table cannot be made.
ZEB_API int IMGZigzagWireframePoint(int x, int y, double* outX, double* outY, tagRECT* bounds, tagRECT* second,
                                    _RIMAGE* image, void* state);

// ---- Map object -----------------------------------------------------------------------------------------------------

enum IMG_MAP_OBJECT_MODE : int {
  IMG_MAP_ROWS = 0,     ///< A lying cylinder: whole rows move.
  IMG_MAP_COLUMNS = 1,  ///< A standing one: whole columns move.
  IMG_MAP_SPHERE = 2,
};

enum IMG_CYLINDER_QUALITY : int {
  IMG_CYLINDER_NEAREST = 0,
  IMG_CYLINDER_BILINEAR = 1,
  IMG_CYLINDER_THREE_LINES = 2,  ///< The mean of three bilinear samples, a third of a pixel apart.
};

/// Wraps the picture around a solid: its middle swells for a `percent` up to 100 and shrinks for one down to -100.
///
/// `mode` is compared with the host's own codes `sphereValue`, `rowsValue` and `columnsValue`, in that order (the
/// `IMG_MAP_OBJECT_MODE`s will do); if it is none of them, the answer is null.
///
/// The sphere is an ellipse of the bounds' size about the centre, which is always a coordinate. It samples by area, or
/// takes the nearest pixel if `sphereNearest` is set. The cylinders lie in the middle of the bounds and sample by
/// `quality`, Lab and paletted images always by the nearest line; a value that is no `IMG_CYLINDER_QUALITY` ends their
/// run with `IMG_ERR_UNSUPPORTED`. With alpha, positions outside `srcRegion` repeat its edge as they do without.
///
/// Kept for compatibility: by area the sphere's inside moves half a pixel right and up. A cylinder's sample takes at
/// most 61/64 of the next line. With alpha a cylinder lies in the middle of `srcRegion`; without, a line's first pixel
/// in each destination tile decides for the rest whether they lie in that region.
ZEB_API IMGMAPPARAMS* IMGMapObjectPrep(unsigned imageType, int percent, int centreX, int centreY, int mode,
                                       int sphereValue, int rowsValue, int columnsValue, int quality,
                                       int sphereNearest);

struct MAPOBJECTWIREFRAME {
  int32_t percent;  ///< Clamped in place. The sphere also drops its sign, so fill it in again after a reset.
  uint32_t mode;    ///< An `IMG_MAP_OBJECT_MODE`.
  uint32_t reserved[2];
  uint32_t cylinderFlag;  ///< This and what follows is derived.
  const double* sphereTable;
  double factor;
  double halfWidth;
  double halfHeight;
  double invHalfWidth;
  double invHalfHeight;
  double centreX;
  double centreY;
  uint32_t halfExtent;
  int32_t centre;
  uint32_t inverse;
};

/// The point function for a `MAPOBJECTWIREFRAME`, with the solid in the middle of the bounds. It moves the whole-number
/// point, and answers 0 for an unknown mode.
ZEB_API int IMGMapObjectWireframePoint(int x, int y, double* outX, double* outY, tagRECT* bounds, tagRECT* second,
                                       _RIMAGE* image, void* state);

struct ScatterParams {
  int32_t scatterX = 10;
  int32_t scatterY = 10;
};

/// Replaces each pixel by one picked at random from a window of `scatterX` x `scatterY` pixels (1..1000 each) around
/// it. A pick outside `srcRegion` takes the region's nearest pixel, with alpha 0. The picks repeat for the same split
/// into bands. Serves the types with byte samples, and carries alpha along.
ZEB_API IMGMAPPARAMS* IMGScatterPrep(unsigned imageType, int scatterX, int scatterY);

/// What `IMGWarpComputeDerivatives` answers.
enum IMG_SPLINE_RESULT : int {
  IMG_SPLINE_OK = 0,
  IMG_SPLINE_BAD_START = -1,  ///< Fewer than 3 knots, no distance among the first three, or no memory.
  IMG_SPLINE_SINGULAR = -2,   ///< A later knot repeats, or the knots do not settle one spline, as three never do.
};

/// Writes the slopes, at its `n` knots (`x[i]`, `y[i]`), of the cubic spline through them whose first two and last two
/// pieces are one cubic each. On failure `slopes` holds nothing of use.
ZEB_API int IMGWarpComputeDerivatives(float* x, float* y, float* slopes, int n);
