// The gaussian from four pixels on.
#pragma once

#include <zebimg/effects/engine.h>

namespace zeb {

/// The radii, in hundredths of a pixel, for which a kernel is built.
inline constexpr int kLeastTableRadius = 400;
inline constexpr int kGreatestTableRadius = 1000;

/// The effect word that holds a greater radius.
inline constexpr int kLargeRadiusWord = 2;

/// One axis of the kernel: a tent of whole weights, and a few taps in 256ths that bend its middle into a bell.
struct IMGGAUSSTABLE {
  int32_t lastTap;
  int32_t tentRadius;
  int32_t tapSum;    ///< Over both sides; a multiple of 256.
  int32_t taps[15];  ///< From the centre outward.
};

/// The kernel for one of the radii above.
IMGGAUSSTABLE IMGKrnBuildGaussianTable(int radius);

/// Makes a record blur with the kernel in its `table1`.
void installTableKernel(IMGMAPPARAMS& effect);

/// Blurs with a greater radius by using the greatest kernel on a smaller copy.
int IMGKrnGaussianBlurLarge(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress);

}  // namespace zeb
