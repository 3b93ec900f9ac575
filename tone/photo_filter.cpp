// The photo filter: the filter's colour, thinned with white, becomes the white point. That is a scaling of each axis
// in XYZ space, so the Prep folds the way there, the scaling and the way back into one matrix.

#include <zebplatform/support/vector_paths.h>

#include "engine/routines.h"
#include "engine/tile_group.h"
#include "tone/inks.h"
#include "tone/lab.h"
#include "tone/lens.h"
#include "tone/pixel_batch.h"

namespace zeb {
namespace {

// The share of the filter's colour in its mix with white.
double strengthAt(int densityPercent) {
  struct Point {
    double strength, density;
  };
  // The densities must not rise from one point to the next, as the search below takes neighbours
  // for a stretch. Two points share 0.97; the strict upper comparison passes over that empty
  // stretch, which would otherwise divide by zero.
  constexpr Point kCurve[] = {{1.0, 1.0},   {0.95, 0.99}, {0.9, 0.98},  {0.85, 0.97}, {0.8, 0.97},  {0.8, 0.95},
                              {0.75, 0.93}, {0.7, 0.91},  {0.65, 0.88}, {0.6, 0.84},  {0.55, 0.8},  {0.5, 0.76},
                              {0.45, 0.71}, {0.4, 0.65},  {0.35, 0.59}, {0.3, 0.53},  {0.25, 0.45}, {0.2, 0.37},
                              {0.15, 0.29}, {0.1, 0.2},   {0.0, 0.0}};
  const double density = densityPercent / 100.0;
  // Beyond either end of the curve, its top stretch is extended.
  size_t i = std::size(kCurve) - 1;
  while (i > 1 && !(kCurve[i].density <= density && density < kCurve[i - 1].density)) --i;
  const Point low = kCurve[i], high = kCurve[i - 1];
  // A density of 25 percent lies between 0.2 and 0.29, whose strengths are 0.1 and 0.15, and gives
  // about 0.128.
  return (density - low.density) / (high.density - low.density) * (high.strength - low.strength) + low.strength;
}

// Matrices are stored row by row. Each column of `right` is sent through `left`, so the product
// applies `right` first.
Matrix3 IMGMatrix3x3Multiply(const Matrix3& left, const Matrix3& right) {
  Matrix3 product;
  for (int column = 0; column < 3; ++column) {
    const Vector3 entries = transformed(left, {right[column], right[column + 3], right[column + 6]});
    for (int row = 0; row < 3; ++row) product[3 * row + column] = entries[row];
  }
  return product;
}

Matrix3 adaptationFor(const PhotoFilterParams& filter) {
  constexpr Matrix3 kToXyz{0.412424, 0.357579, 0.180464, 0.212656, 0.715158, 0.0721856, 0.0193324, 0.119193, 0.950444};
  constexpr Matrix3 kToRgb{3.2407, -1.5373, -0.4986, -0.9693, 1.876, 0.0416, 0.055, -0.204, 1.0571};
  const double strength = strengthAt(filter.density);
  // Adding 0.5 rounds to the nearest byte. A sample of 0 at strength 0.5 becomes 128, halfway to
  // white.
  const auto thinned = [&](int sample) { return saturate(sample * strength + (1 - strength) * 255 + 0.5) / 255.0; };
  const auto [x, y, z] =
      transformed(kToXyz, {thinned(filter.filterRed), thinned(filter.filterGreen), thinned(filter.filterBlue)});
  // Read from the right: to XYZ, scale, back to RGB. The divisors are white's own X and Z, and its
  // Y is 1, so a white filter gives nearly the identity.
  return IMGMatrix3x3Multiply(IMGMatrix3x3Multiply(kToRgb, {x / 0.9505, 0, 0, 0, y, 0, 0, 0, z / 1.089}), kToXyz);
}

// Everything that depends on the settings alone is worked out once here, and the row loops only
// read it.
struct PHOTOFILTERPARAMS final : EFFECTPARAMS {
  explicit PHOTOFILTERPARAMS(const PhotoFilterParams& params) : filter(params), adaptation(adaptationFor(params)) {
    for (int sample = 0; sample < 256; ++sample) light[sample] = lightOf(sample);
  }

  PhotoFilterParams filter;
  Matrix3 adaptation;
  std::array<double, 256> light;
};

// The samples are taken as they are, not as linear light.
Bgr IMGPhotoFilterAdaptColor(const Matrix3& adaptation, const Bgr& color) {
  const auto [red, green, blue] =
      transformed(adaptation, {color[kRed] / 255.0, color[kGreen] / 255.0, color[kBlue] / 255.0});
  // The cast drops the fraction, so 0.7 gives 178. The matrix can push a value below 0 or above 1,
  // and saturating keeps it in the range that `PixelBatch::set` demands.
  const auto sample = [](double value) { return saturate(static_cast<int>(value * 255)); };
  return {sample(blue), sample(green), sample(red)};
}

ZEB_HOT_LOOP void filterRow(std::span<uint8_t> row, const Matrix3& adaptation) {
  mapPixels<uint8_t, 3>(row, row,
                        [adaptation](const Bgr& color) { return IMGPhotoFilterAdaptColor(adaptation, color); });
}

// Lightness comes from the pixel before filtering, a and b from the pixel after it, and the three
// are joined into the new colour.
ZEB_HOT_LOOP void filterRowKeepingLightness(std::span<uint8_t> row, const PHOTOFILTERPARAMS& params) {
  const Matrix3 adaptation = params.adaptation;
  mapBatches<uint8_t, 3>(row, row, [&](auto& batch) {
    const int count = batch.size();
    PerPixel<double> red, green, blue;
    PerPixel<int> lightness, a, b;
    // It reads whatever the batch holds at the time, so it is called once for the original colours
    // and again after the filtered ones are set.
    const auto lookUpLight = [&] {
      for (int i = 0; i < count; ++i) {
        red[i] = params.light[batch[i][kRed]];
        green[i] = params.light[batch[i][kGreen]];
        blue[i] = params.light[batch[i][kBlue]];
      }
    };
    lookUpLight();
    // This must come before the next loop, which overwrites the original colours.
    for (int i = 0; i < count; ++i) lightness[i] = IMGRGBToLab({red[i], green[i], blue[i]}).lightness;
    for (int i = 0; i < count; ++i) batch.set(i, IMGPhotoFilterAdaptColor(adaptation, batch[i]));
    lookUpLight();
    for (int i = 0; i < count; ++i) {
      const Lab filtered = IMGRGBToLab({red[i], green[i], blue[i]});
      a[i] = filtered.a;
      b[i] = filtered.b;
    }
    for (int i = 0; i < count; ++i) batch.set(i, bgrOfLab({lightness[i], a[i], b[i]}));
  });
}

// The work is done in two scratch blocks, and `pixels` is written only at the end, so a failed
// conversion leaves it as it was.
int filterThroughRgb(const Block& pixels, unsigned type, const PHOTOFILTERPARAMS& params, const EFFECT_DATA& band) {
  const OwnedBlock rgb(pixels.rect, 3), filtered(pixels.rect, pixels.pixelBytes);
  if (!convertBlock(band.colorContext, pixels, type, rgb, R_IMG_RGB)) return IMG_ERR_FAILED;
  forEachLensRow(rgb, [&](std::span<uint8_t> row) { filterRow(row, params.adaptation); });
  if (!convertBlock(band.colorContext, rgb, R_IMG_RGB, filtered, type)) return IMG_ERR_FAILED;

  constexpr int kLightness = 0;
  // CMYK gets its original black back and Lab its original lightness. Gray is left out because its
  // one plane is the whole result, and restoring it would undo the filter.
  if (params.filter.preserveLuminosity && type != R_IMG_GRAY) {
    copyPlane(pixels, filtered, type == R_IMG_CMYK ? kBlack : kLightness);
  }
  copySource({pixels, filtered});
  return IMG_OK;
}

int filter(const Block& pixels, const EFFECT_DATA& band, IMGMAPPARAMS& effect) {
  const auto& params = paramsOf<PHOTOFILTERPARAMS>(effect);
  // Even at density 0 the matrix is not exactly the identity and samples are cut to whole numbers,
  // so returning early is what keeps the pixels exact.
  if (params.filter.density == 0) return IMG_OK;

  const unsigned type = effect.imageType;
  if (type == R_IMG_CMYK || type == R_IMG_GRAY || type == R_IMG_LAB)
    return filterThroughRgb(pixels, type, params, band);
  // Any other image type is left unchanged and still counts as a success.
  if (type != R_IMG_RGB) return IMG_OK;
  forEachLensRow(pixels, [&](std::span<uint8_t> row) {
    params.filter.preserveLuminosity ? filterRowKeepingLightness(row, params) : filterRow(row, params.adaptation);
  });
  return IMG_OK;
}

constexpr IMGROWPROC IMGPhotoFilterRows = lensWorker<filter>;

}  // namespace
}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGPhotoFilterPrep(unsigned imageType, PhotoFilterParams* params) {
  return prepareLens(imageType, params, IMGPhotoFilterRows,
                     [](PreparedEffect& effect, const auto& filter) { effect.makeParams<PHOTOFILTERPARAMS>(filter); });
}
