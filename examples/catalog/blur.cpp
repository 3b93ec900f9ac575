/*
 * Lists the sample calls of the blur effects. Two helpers build the rows that differ only in a few
 * numbers, and the rest are written out in place. Nothing is prepared here: a row holds a function
 * that calls the Prep later, with the type and size of the picture it is given.
 */
#include "examples/catalog/catalog.h"

namespace catalog {
namespace {

Entry gaussian(int radius, double budget) {
  return {.name = "gaussian_" + std::to_string(radius),
          .prepare = [=](Call& c) { return IMGKrnGaussianBlurPrep(c.type, radius); },
          .alpha = Alpha::kProcessed,
          .budget = budget};
}

Entry radial(std::string name, IMG_RADIAL_MODE mode, int amount) {
  // The centre is the middle of the call's own picture, so it follows the smaller one used for
  // timing: a width of 800 becomes 200, and the centre moves from 400 to 100.
  return {.name = std::move(name),
          .prepare = [=](Call& c) { return IMGRadialBlurPrep(c.type, mode, amount, c.width / 2, c.height / 2, 0); },
          .alpha = Alpha::kProcessed,
          .quirks = kEndsWithAlpha,
          .benchShrink = 4};
}

}  // namespace

Family blurFamily() {
  // The budget stops growing at radius 1000: 5000 is allowed the same 8.
  std::vector<Entry> entries{
      gaussian(100, 1.4),
      gaussian(300, 3),
      gaussian(500, 4.5),
      gaussian(1000, 8),
      gaussian(5000, 8),
      {.name = "gaussian_lens",
       .prepare = [](Call& c) { return IMGKrnGaussianBlurLensPrep(c.type, GaussianBlurLensParams().radius); },
       .types = kByteAndWordTypes,
       .alpha = Alpha::kLeftAlone,
       .budget = 8,
       .quirks = kOwnsDestination | kCannotBeCancelled},
      {.name = "low_pass",
       .prepare = [](Call& c) { return IMGKrnLowPassPrep(c.type, 10, 80); },
       .alpha = Alpha::kProcessed,
       .budget = 3},
      {.name = "high_pass", .prepare = [](Call& c) { return IMGKrnHighPassPrep(c.type, 10, 100); }, .budget = 3},
      {.name = "unsharp_mask",
       .prepare = [](Call& c) { return IMGKrnUnsharpMaskPrep(c.type, 10, 150, 2); },
       .budget = 3},
      {.name = "motion_blur",
       .prepare =
           [](Call& c) { return IMGMotionBlurAnglePrep(c.type, 30, 30, IMG_MOTION_EDGE_CLIP, nullptr, c.context); },
       .alpha = Alpha::kProcessed,
       .budget = 30},
      radial("radial_spin", IMG_RADIAL_SPIN, 10),
      radial("radial_zoom", IMG_RADIAL_ZOOM, 30),
  };
  return {"Blur", entries};
}

}  // namespace catalog
