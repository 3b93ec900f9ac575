// The normal distribution as add noise tabulates it.
#pragma once

#include <span>

namespace zeb {

inline constexpr int kDistributionSize = 5120;

/// Fills a table of `kDistributionSize` entries with 128 erf(x), for x from 0 to just under 2.25.
void fillDistribution(std::span<float> distribution);

/// Fills a table of the same size with the positions in `distribution` of the values 0, 1/40, 2/40 and so on.
void fillInverse(std::span<float> inverse, std::span<const float> distribution);

}  // namespace zeb
