// Repairs for scanned pages and video frames.
#pragma once

#include <zebimg/effects/engine.h>

// ---- Filters --------------------------------------------------------------------------------------------------------
// These four serve the types with byte samples, treat each plane by itself, and have no alpha form.

enum IMG_SCAN_BACKGROUND_MODE : int {
  /// Smooths the page, then follows its brightness in blocks of 30 columns.
  IMG_BACKGROUND_BY_BLOCK = 0,
  /// Sharpens the page and takes one threshold for each tile. Every mode but 0 means this.
  IMG_BACKGROUND_BY_TILE = 1,
};

struct ScanBackgroundParams {
  int32_t mode = IMG_BACKGROUND_BY_BLOCK;
  int32_t level = 50;
};

/// Turns every sample into 0 (print) or 255 (paper). `level` runs from 0, all black, over 50, neutral, to 100, all
/// white; it is not clamped. Thresholds are found tile by tile, so tile borders can show.
///
/// By block, the smoothing reads its neighbours across tile borders, so that only the thresholds can show a border
/// there, and each plane of an image of several planes is smoothed and thresholded by itself.
///
/// Kept for compatibility:
/// - By block, the picture moves two columns to the right, and the 60 columns before a darker block are judged again by
///   a plain threshold, even at levels 0 and 100.
/// - By tile, the threshold of an image of several planes comes from the first third or quarter of the tile's columns.
ZEB_API IMGMAPPARAMS* IMGScanBkgndPrep(unsigned imageType, int mode, int level);

/// What scan noise takes from a sample's 3 x 3 window. Modes 1 to 3 are the second to fourth largest sample, and modes
/// 6 to 8 the fourth to second smallest.
enum IMG_SCAN_NOISE_MODE : int {
  IMG_SCAN_NOISE_LARGEST = 0,
  IMG_SCAN_NOISE_MEDIAN = 4,
  IMG_SCAN_NOISE_MEAN = 5,
  IMG_SCAN_NOISE_SMALLEST = 9,
};

struct ScanNoiseParams {
  int32_t mode = IMG_SCAN_NOISE_MEAN;
  int32_t amount = 100;
};

/// Removes specks: each sample moves `amount` percent (not clamped) of the way to the mode's value. A run with a mode
/// outside 0..9 answers `IMG_ERR_UNSUPPORTED`.
ZEB_API IMGMAPPARAMS* IMGScanNoisePrep(unsigned imageType, int mode, int amount);

enum IMG_SCAN_MOIRE_MODE : int {
  IMG_MOIRE_LOW_PASS_5X5 = 0,
  IMG_MOIRE_LOW_PASS_3X3 = 1,
  IMG_MOIRE_BY_AMOUNT = 2,  ///< Sharpens for an amount below 6, and softens for one above.
  IMG_MOIRE_LIGHTEN = 3,    ///< Raises each sample by half its distance from the local mean. Cannot be cancelled.
};

/// Suppresses the pattern that a printing screen leaves in a scan. `amount` is usually 0..10, and is not clamped. A run
/// with another mode answers `IMG_ERR_UNSUPPORTED`.
///
/// Kept for compatibility: the 5 x 5 low pass moves the picture two columns to the right and darkens flat areas by 1;
/// the 3 x 3 one moves it one column, and lightens flat areas from 128 up by 1.
///
/// The 5 x 5 low pass reads four columns to the left of the pixel that it writes, and it is given four columns and
/// rows beyond each tile, so that no tile border shows. Remove moire, whose first stage it is, shows none either.
ZEB_API IMGMAPPARAMS* IMGScanMoirePrep(unsigned imageType, int mode, int amount);

/// Rows are counted from the image's bottom one, which is even.
enum IMG_DEINTERLACE_FIELD : int { IMG_FIELD_EVEN = 0, IMG_FIELD_ODD = 1 };

enum IMG_DEINTERLACE_METHOD : int {
  IMG_DEINTERLACE_REPEAT = 0,   ///< The row below. Every method but 1 means this.
  IMG_DEINTERLACE_AVERAGE = 1,  ///< The mean of the rows below and above, rounded down.
};

/// Rebuilds the rows of one field (only the lowest bit counts) from their neighbours. At the edge of the source bounds
/// the one neighbour serves for both, and a row without any is copied.
ZEB_API IMGMAPPARAMS* IMGDeinterlacePrep(unsigned imageType, int field, int interpolation);

// ---- Remove moire ---------------------------------------------------------------------------------------------------

enum IMG_REMOVE_MOIRE_METHOD : int {
  IMG_REMOVE_MOIRE_STRONG = 0,  ///< Starts with the 5 x 5 low pass up to level 8. Every method but 1 means this.
  IMG_REMOVE_MOIRE_GENTLE = 1,  ///< Starts with the 3 x 3 low pass, or at levels 7 and 8 with none.
};

inline constexpr unsigned IMG_REMOVE_MOIRE_MAX_DPI = 48000;
inline constexpr unsigned IMG_REMOVE_MOIRE_MAX_ENLARGEMENT = 16;

/// Filters a scan made at `inputDpi` and resamples it to `outputDpi`. `level` is 0..10: up to 5 the result is sharpened
/// again, the more the lower it is, and from 7 on it is softened by resampling in several steps.
///
/// The whole destination is rewritten, whatever its rectangle: the result lies in its middle, among bytes of 255. Where
/// the source bounds are not the whole image, only the source region is read. Serves the types with byte samples (the
/// levels without a filter, all types), and leaves alpha alone.
///
/// A run answers `IMG_ERR_UNSUPPORTED`, with both images as they were, for a resolution of 0 and beyond the two limits.
/// One that fails in any other way, for lack of memory too, leaves the destination's pixels as they were.
///
/// Kept for compatibility:
/// - A source whose resolution is more than 2 dpi off `inputDpi` has both its resolutions set to that.
/// - A run answers 1 not only when it is cancelled but also when resampling would leave no pixels, or more than an
///   image can hold. If that only comes of the final sizing, which drops one column, it answers `IMG_ERR_MEMORY`.
ZEB_API IMGMAPPARAMS* IMGRemoveMoirePrep(unsigned imageType, int method, int level, unsigned outputDpi,
                                         unsigned inputDpi);

// ---- Measuring a page -----------------------------------------------------------------------------------------------
// These two look at the whole destination image, of any type, and change no pixel. They go by its resolution, and
// measure nothing below 1 dpi. They ignore alpha, report no progress and cannot be cancelled. When memory runs out, the
// rectangle or angle stays as it was.
//
// Kept for compatibility: a run that found something answers 1, which `IMGApply` and `IMGDoEffect` report as 0
// (failed). The rectangle or angle has been stored all the same.

/// What a run of auto crop answers when it found content, and one of deskew when it measured an angle.
inline constexpr int IMG_SCAN_FOUND = 1;

struct ScanAutoCropParams {
  tagRECT rect = {-30000, -30000, -30000, -30000};  ///< `IMGDoEffect` stores `CROPPARAMS::rect` here.
};

/// The `effectParams` of a prepared auto crop.
struct ZEB_API CROPPARAMS : EFFECTPARAMS {
  /// After a run, the content's rectangle in pixels. Unlike everywhere else its rows are counted from the image's top,
  /// so that `top <= bottom`. It is about the whole image when nothing was found, and all 0 when nothing was measured.
  tagRECT rect = {};
};

/// Finds the part of a page that holds print, with a margin of about 2 mm. `rect` (may be null) is only the first value
/// of the prepared record's `CROPPARAMS`, where the result is left; it is never written.
ZEB_API IMGMAPPARAMS* IMGScanAutoCropPrep(unsigned imageType, const tagRECT* rect);

struct ScanDeskewParams {
  int32_t angle = 0;  ///< Receives the angle.
};

/// Measures by how many whole degrees a page is turned, anticlockwise, from the corners of a dark original or else from
/// its lines of text; 0 when neither tells. The angle is in -45..45, or a quarter turn off that for a page whose
/// columns stand out more than its lines. Each run stores it in `*angle`, which must outlive the prepared record.
///
/// The angle of the text is taken as measured, so text turned by -3 degrees gives -3, not a value rounded up to -2.
/// At a corner, the slope of the original's edge comes from the edge's exact length, not from one cut to whole pixels.
ZEB_API IMGMAPPARAMS* IMGScanDeskewPrep(unsigned imageType, int* angle);
