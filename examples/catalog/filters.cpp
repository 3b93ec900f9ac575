/*
 * Lists the sample calls of the filters: kernels, edge and noise effects, pixelation and the
 * Fourier filter. Small helpers fix what a group has in common, such as the types it serves and
 * its treatment of alpha, so that a row states only its name, budget and arguments. Rows that fit
 * no group are written out with named fields. The Preps run later, when a user of the list calls a
 * row's function with a picture.
 */
#include <array>

#include "examples/catalog/catalog.h"

namespace catalog {
namespace {

// Motion toward the upper right: no symmetry to exploit, and a sum of 94.
constexpr std::array kStreak{9, 4, 1, 1, 1, 5, 10, 4, 1, 1, 1, 3, 12, 5, 1, 1, 2, 4, 9, 4, 1, 1, 1, 5, 7};

Entry convolution(std::string name, double budget, std::function<IMGMAPPARAMS*(Call&)> prepare) {
  // Filled by position: name, Prep, types, alpha, budget. The order must stay that of the fields
  // of `Entry`. These rows also claim the two 16-bit types, unlike those of `byteFilter`.
  return {std::move(name), std::move(prepare), kByteAndWordTypes, Alpha::kProcessed, budget};
}

Entry byteFilter(std::string name, double budget, std::function<IMGMAPPARAMS*(Call&)> prepare) {
  // What is not named keeps the defaults of `Entry`: the byte types, failure when both images have
  // alpha, and `IMG_ERR_UNSUPPORTED` on other types.
  return {.name = std::move(name), .prepare = std::move(prepare), .budget = budget};
}

Entry pixelation(std::string name, double budget, IMG_PIXELATE_MODE mode, int width, int height, int opacity) {
  const auto prepare = [=](Call& c) {
    // Centre and palette come from the call's own picture, so they are read when the effect is
    // prepared, not when the list is built.
    return IMGPixelatePrep(c.type, mode, width, height, opacity, c.width / 2, c.height / 2, RIPGetPalette(c.source));
  };
  return {.name = std::move(name), .prepare = prepare, .alpha = Alpha::kProcessed, .budget = budget};
}

Entry noiseEffect(std::string name, IMG_NOISE_KIND kind, IMG_NOISE_COLOR_MODE colorMode, int level) {
  // The random mark matters to whoever compares runs: the same picture split into other bands
  // gives other bytes. Kind, colour mode and level vary by row, while the 50 is common to the
  // three.
  return {.name = std::move(name),
          .prepare = [=](Call& c) { return IMGAddNoisePrep(c.type, kind, colorMode, level, 50, {CLR_RGB}, c.context); },
          .budget = 10,
          .quirks = kRandom};
}

}  // namespace

Family filterFamily() {
  // Budgets follow the cost of each setting: the median is allowed 1, 3.5 and 70 for arguments 1,
  // 2 and 10. The lightness flag of `sharpen_lightness` is off for paletted images and on for the
  // others. The `fft` row names its own refusal, because on other types it answers
  // `IMG_ERR_MEMORY` and the default would not match.
  std::vector<Entry> entries{
      convolution("user_kernel", 4,
                  [](Call& c) {
                    // A constexpr array gives out only a const pointer, so the Prep gets a
                    // writable copy.
                    std::array streak = kStreak;
                    // The 94 is the kernel's sum, by rows 16 + 21 + 22 + 20 + 15, so a changed
                    // weight means a changed number here.
                    return IMGKrnUserDefinedPrep(c.type, streak.data(), 94, 0, 0);
                  }),
      convolution("jaggy_despeckle", 0, [](Call& c) { return IMGKrnJaggyDespecklePrep(c.type, 4, 3); }),
      convolution("sharpen", 1.5, [](Call& c) { return IMGKrnSharpenPrep(c.type, 25, 0, 0); }),
      convolution("sharpen_lightness", 0,
                  [](Call& c) { return IMGKrnSharpenPrep(c.type, 60, 4, c.type != R_IMG_PALETTED); }),
      convolution("diffuse", 0, [](Call& c) { return IMGKrnDiffusePrep(c.type, 90); }),
      byteFilter("smooth", 1, [](Call& c) { return IMGCnvSmoothPrep(c.type, 90); }),
      byteFilter("soften", 1, [](Call& c) { return IMGCnvSoftenPrep(c.type, 90); }),
      byteFilter("directional_smooth", 4, [](Call& c) { return IMGCnvDirectionalSmoothPrep(c.type, 100); }),
      byteFilter("directional_sharpen", 4, [](Call& c) { return IMGCnvDirectionalSharpenPrep(c.type, 100); }),
      byteFilter("adaptive_unsharp", 10, [](Call& c) { return IMGCnvAdaptiveUnsharpPrep(c.type, 100); }),
      byteFilter("psychedelic", 10, [](Call& c) { return IMGCnvPsychedelicPrep(c.type, 127); }),
      byteFilter("remove_noise", 1, [](Call& c) { return IMGCnvRemoveNoisePrep(c.type, 127, 1); }),
      byteFilter("edge_detect", 4,
                 [](Call& c) { return IMGCnvEdgeDetectPrep(c.type, IMG_EDGE_DETECT_ON_BLACK, 2, {}, c.context); }),
      byteFilter("find_edges", 10, [](Call& c) { return IMGCnvFindEdgesPrep(c.type, IMG_FIND_EDGES_SOFT, 70); }),
      byteFilter("contour", 4, [](Call& c) { return IMGCnvContourPrep(c.type, IMG_CONTOUR_INSIDE, 128); }),
      {.name = "emboss",
       .prepare = [](Call& c) { return IMGEmbossPrep(c.type, 3, 150, 130, IMG_EMBOSS_ON_GRAY, {}, c.context); },
       .alpha = Alpha::kProcessed,
       .budget = 4},
      byteFilter("maximum", 1.5, [](Call& c) { return IMGKrnMaximumPrep(c.type, 10, 100); }),
      byteFilter("minimum", 1.5, [](Call& c) { return IMGKrnMinimumPrep(c.type, 10, 100); }),
      byteFilter("median_1", 1, [](Call& c) { return IMGKrnMedianPrep(c.type, 1); }),
      byteFilter("median_2", 3.5, [](Call& c) { return IMGKrnMedianPrep(c.type, 2); }),
      byteFilter("median_10", 70, [](Call& c) { return IMGKrnMedianPrep(c.type, 10); }),
      byteFilter("dust_and_scratch", 0, [](Call& c) { return IMGKrnDustScratchPrep(c.type, 3, 20); }),
      {.name = "fft",
       .prepare = [](Call& c) { return IMGFFTPrep(c.type, 55, 100); },
       .types = {R_IMG_RGB, R_IMG_GRAY, R_IMG_MASK},
       .alpha = Alpha::kLeftAlone,
       .budget = 120,
       .refusal = IMG_ERR_MEMORY},
      pixelation("pixelate", 2, IMG_PIXELATE_SQUARE, 10, 10, 100),
      pixelation("pixelate_rectangular", 2, IMG_PIXELATE_RECTANGULAR, 24, 7, 70),
      pixelation("pixelate_circular", 30, IMG_PIXELATE_CIRCULAR, 10, 10, 100),
      noiseEffect("add_noise", IMG_NOISE_GAUSSIAN, IMG_NOISE_COLOR_SINGLE, 80),
      noiseEffect("add_noise_uniform", IMG_NOISE_UNIFORM, IMG_NOISE_COLOR_RANDOM, 50),
      noiseEffect("add_noise_spike", IMG_NOISE_SPIKE, IMG_NOISE_COLOR_INTENSITY, 100),
  };
  return {"Filters", entries};
}

}  // namespace catalog
