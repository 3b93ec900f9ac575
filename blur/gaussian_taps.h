// The few taps that bend the table gaussian's tent into a bell, weighed along one line of samples.
#pragma once

#include <zebplatform/support/vector_paths.h>

#include <cstddef>
#include <cstdint>

namespace zeb {

/// The most taps on either side of the centre, beyond it: as many as the widest tent has.
inline constexpr int kGreatestLastTap = 21;

/// One pass's weights: the taps in 256ths, from the centre outward, and the reciprocal of the kernel's total weight
/// in whole weights, times 2^24.
struct TapWeights {
  int lastTap;  ///< 1 to `kGreatestLastTap`.
  int16_t taps[kGreatestLastTap + 1];
  uint32_t reciprocal;
};

/// Finishes `count` samples of a pass: out[i] = (tent[i] + (r >> 8)) * reciprocal >> 24, in 32 bits without sign, where
/// r = the sum over d = -lastTap..lastTap of taps[|d|] * lines[lastTap + d][i]. The tent is in whole weights; without
/// one, the taps are the whole kernel in 256ths.
void weighTaps(uint8_t* out, size_t count, const uint32_t* tent, const uint8_t* const* lines,
               const TapWeights& weights);

/// The two forms that `weighTaps` chooses between, which give the same bytes. The plain one finishes the samples from
/// `from` on, and the AVX2 one all of them.
void weighTapsPlainly(uint8_t* out, size_t from, size_t count, const uint32_t* tent, const uint8_t* const* lines,
                      const TapWeights& weights);
#ifdef ZEB_AVX2_ROUTINES
void weighTapsInAvx2(uint8_t* out, size_t count, const uint32_t* tent, const uint8_t* const* lines,
                     const TapWeights& weights);
#endif

}  // namespace zeb
