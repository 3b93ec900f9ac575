// Filters that look at a pixel's neighbourhood, and noise.
#pragma once

#include <zebimg/effects/engine.h>

// ---- Kernel convolutions --------------------------------------------------------------------------------------------
// These five serve every image type but the one-bit one, and repeat the edge pixels of `srcBounds` outward.
//
// With alpha, colours are weighted by it, and it is itself filtered by the kernel divided by its sum. Where the
// weighted alpha is not positive, a pixel keeps its colour if it stays visible, and is black otherwise. A kernel whose
// sum is negative filters the colours as if there were no alpha, and the alpha still by the kernel divided by its sum;
// one whose sum is 0 copies the alpha.
//
// `lightnessOnly` filters just the L of the pixels' 8-bit Lab form. Grey images and masks ignore it; a paletted one has
// no such form, and its run ends with `IMG_ERR_FAILED`.

struct UserKernelParams {
  int32_t kernel[25] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  int32_t divisor = 1;
  int32_t offset = 0;
  int32_t lightnessOnly = 0;
};

/// Each sample becomes the weighted sum of the 5 x 5 around it, divided by `divisor` (at least 1), plus `offset` in
/// 8-bit levels. `weights` are 25 of any size, column by column from the left, each column from the bottom; they are
/// copied, and null makes the run end with `IMG_ERR_UNSUPPORTED`.
///
/// Kept for compatibility:
/// - `weights` is only read, though it does not point to const.
/// - A divisor that is a power of two rounds down, any other toward zero.
/// - The identity kernel copies the colours and leaves the destination's alpha alone.
/// - Sharpen's kernel, 9 among eight -1, clears pixels as sharpen does.
ZEB_API IMGMAPPARAMS* IMGKrnUserDefinedPrep(unsigned imageType, int* weights, int divisor, int offset,
                                            int lightnessOnly);

/// The same, going only `level` percent (0..100) of the way from the source to that result.
ZEB_API IMGMAPPARAMS* IMGKrnUserDefinedLevelPrep(unsigned imageType, int* weights, int divisor, int offset,
                                                 int lightnessOnly, int level);

struct JaggyDespeckleParams {
  int32_t width = 3;
  int32_t height = 3;
};

/// The mean of a box of `width` x `height` pixels (1..5 each) in which the pixel itself counts twice. An even side
/// reaches farther to the left or down.
ZEB_API IMGMAPPARAMS* IMGKrnJaggyDespecklePrep(unsigned imageType, int width, int height);

struct SharpenParams {
  int32_t level = 25;
  int32_t threshold = 0;
  int32_t lightnessOnly = 0;
};

/// Moves each sample toward nine times itself less its eight neighbours, by `level` percent (1..100) of what that
/// change has beyond `threshold` (0..255 8-bit levels). Kept for compatibility: a pixel whose weighted alpha is below 1
/// becomes clear and black, whatever the level.
ZEB_API IMGMAPPARAMS* IMGKrnSharpenPrep(unsigned imageType, int level, int threshold, int lightnessOnly);

/// Moves each sample `level` percent (1..100) of the way to the mean of itself and a ring of twelve, two pixels away.
ZEB_API IMGMAPPARAMS* IMGKrnDiffusePrep(unsigned imageType, int level);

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

// ---- Emboss ---------------------------------------------------------------------------------------------------------

enum IMG_EMBOSS_MODE : int { IMG_EMBOSS_ON_SOURCE, IMG_EMBOSS_ON_GRAY, IMG_EMBOSS_ON_BLACK, IMG_EMBOSS_ON_COLOR };

/// A relief: to a base it adds `level` percent (1..500) of the difference between two points that lie `depth` pixels
/// (1..20) apart around the pixel, along `direction` (0..360 degrees, anticlockwise from the right). `colorMode`, an
/// `IMG_EMBOSS_MODE`, chooses the base; only the last reads `color`. Serves the types with byte samples.
///
/// When the source has alpha, whether or not the destination has, the outline of what is visible is embossed too, and
/// `srcRegion` is where the picture ends. Clear pixels leave the destination as it is; the others pass their alpha on.
ZEB_API IMGMAPPARAMS* IMGEmbossPrep(unsigned imageType, int depth, int level, int direction, int colorMode,
                                    CLR_COLORSPEC color, const ColorSystem::ColorContext& context);

// ---- Rank order -----------------------------------------------------------------------------------------------------
// These four pick, plane by plane, one of the samples in the square that reaches `radius` pixels (1..20) from each
// pixel. Beyond the run's `srcRegion` its edge is repeated. They serve the types with byte samples, and have no alpha
// form.

/// Spreads the light parts of the picture (in CMYK, those with the least ink), blended over the source at `percent`
/// (1..100). Of a Lab image only L is filtered.
ZEB_API IMGMAPPARAMS* IMGKrnMaximumPrep(unsigned imageType, int radius, int percent);

/// The same for the dark parts.
ZEB_API IMGMAPPARAMS* IMGKrnMinimumPrep(unsigned imageType, int radius, int percent);

struct MedianParams {
  int32_t radius = 1;
};

/// Takes the middle sample, which removes specks and keeps edges.
///
/// Kept for compatibility: in the first window of each row of a tile group, a column outside the region is replaced by
/// the first pixel's own and not by the edge's. That shows only where a group starts within `radius` of a side.
ZEB_API IMGMAPPARAMS* IMGKrnMedianPrep(unsigned imageType, int radius);

struct DustScratchParams {
  int32_t radius = 1;
  int32_t threshold = 127;
};

/// The median, but only for samples that differ from it by at least `threshold` levels (0..255).
ZEB_API IMGMAPPARAMS* IMGKrnDustScratchPrep(unsigned imageType, int radius, int threshold);

// ---- FFT filter -----------------------------------------------------------------------------------------------------

/// Passes a ring of spatial frequencies of the source area's brightness, and makes the magnitude of what is left each
/// pixel's brightness; the ratios of its samples stay. `ringRadius` (0..100) is in percent of half the area's shorter
/// side, and from 5 on the result is stretched to the full range. `ringSharpness` (0..100) narrows the ring.
///
/// It serves RGB, grey and mask images, leaves alpha alone, and runs on the calling thread with 8 bytes for each pixel
/// of the area, its sides rounded up to powers of two. Other types, and sides above 65536, give `IMG_ERR_MEMORY`.
/// A run that is cancelled leaves a copy of the source area.
///
/// Kept for compatibility: the area is padded with black, which darkens the edges where a side is no power of two.
/// An area that is one pixel wide or high comes out black.
ZEB_API IMGMAPPARAMS* IMGFFTPrep(unsigned imageType, int ringRadius, int ringSharpness);

// ---- Pixelate -------------------------------------------------------------------------------------------------------

/// The shape of the cells, and what `width` and `height` mean for it.
enum IMG_PIXELATE_MODE : int {
  IMG_PIXELATE_SQUARE = 0,       ///< `width` pixels a side.
  IMG_PIXELATE_RECTANGULAR = 1,  ///< `width` by `height` pixels.
  IMG_PIXELATE_CIRCULAR = 2,     ///< Sectors of about 0.8 x `width` degrees, of rings that are `height` pixels wide.
};

struct PixelateParams {
  int32_t mode = IMG_PIXELATE_SQUARE;
  int32_t width = 10;
  int32_t height = 10;
  int32_t opacity = 100;
  int32_t centreX = 0;
  int32_t centreY = 0;
};

/// Lays cells of one colour over the picture at `opacity` percent (1..100). `width` and `height` are 1..1000, and no
/// more than the source bounds'. It serves the types with byte samples. With alpha, the cells' alpha is laid over the
/// source's in the same way, and transparent pixels do not count towards a cell's colour.
///
/// Squares and rectangles start at the bottom-left corner of the source bounds and take the average of their pixels.
/// Circular cells lie about the centre (source coordinates, anywhere), take the mean of three samples and have smooth
/// edges; they are computed on the calling thread. Their edges are traced along each row from the left side of the
/// destination's tile, also where the tiles of its alpha divide that tile, so that those tiles do not show.
///
/// A paletted image is averaged through `palette`, which it must be given and which must outlive the prepared effect;
/// other types ignore it. By number it is the source's.
ZEB_API IMGMAPPARAMS* IMGPixelatePrep(unsigned imageType, int mode, int width, int height, int opacity, int centreX,
                                      int centreY, __RPALETTE* palette);

// ---- Add noise ------------------------------------------------------------------------------------------------------

/// How the amounts of noise are spread. Any other value gives spikes.
enum IMG_NOISE_KIND : int {
  IMG_NOISE_GAUSSIAN = 0,  ///< Normally, with a standard deviation of about a third of the largest.
  IMG_NOISE_SPIKE = 1,     ///< 0, but for one in twelve that is the largest, up or down.
  IMG_NOISE_UNIFORM = 2,   ///< Evenly.
};

/// What an amount does to a pixel. Any other value counts as the first.
enum IMG_NOISE_COLOR_MODE : int {
  IMG_NOISE_COLOR_INTENSITY = 0,  ///< It is added to all samples; in a Lab image, to L.
  IMG_NOISE_COLOR_RANDOM = 1,     ///< Each sample has one of its own added.
  IMG_NOISE_COLOR_SINGLE = 2,     ///< Its size, out of 255, pulls the pixel towards the noise colour.
};

struct AddNoiseParams {
  int32_t noiseKind = IMG_NOISE_GAUSSIAN;
  int32_t colorMode = IMG_NOISE_COLOR_SINGLE;
  int32_t level = 50;
  int32_t density = 50;
  CLR_COLORSPEC color = {CLR_RGB};
};

/// Changes about `density` percent of the pixels (1..100) by random amounts of up to `level` percent of 128 (0..100).
/// The noise repeats from run to run as long as the processor count and the rectangle stay the same. It serves the
/// types with byte samples, and has no alpha form.
///
/// Kept for compatibility: the pull towards `color` divides by 256, so that even an amount of 0 turns 255 into 254.
ZEB_API IMGMAPPARAMS* IMGAddNoisePrep(unsigned imageType, int noiseKind, int colorMode, int level, int density,
                                      CLR_COLORSPEC color, const ColorSystem::ColorContext& context);
