// Weighing the table gaussian's taps: the samples at distances d and -d are added first, since the taps are
// symmetric, and the sum's 256ths are floored before the tent is added. Processors with AVX2 take many samples at once,
// in gaussian_taps_avx2.cpp.

#include "blur/gaussian_taps.h"

namespace zeb {
namespace {

ZEB_HOT_LOOP void weighLines(uint8_t* out, size_t from, size_t count, const uint32_t* tent, const uint8_t* const* lines,
                             const TapWeights& weights) {
  const int last = weights.lastTap;
  for (size_t i = from; i < count; ++i) {
    int32_t residual = weights.taps[0] * lines[last][i];
    for (int d = 1; d <= last; ++d) residual += weights.taps[d] * (lines[last - d][i] + lines[last + d][i]);
    out[i] = static_cast<uint8_t>(((tent ? tent[i] : 0) + (residual >> 8)) * weights.reciprocal >> 24);
  }
}

}  // namespace

void weighTapsPlainly(uint8_t* out, size_t from, size_t count, const uint32_t* tent, const uint8_t* const* lines,
                      const TapWeights& weights) {
  weighLines(out, from, count, tent, lines, weights);
}

void weighTaps(uint8_t* out, size_t count, const uint32_t* tent, const uint8_t* const* lines,
               const TapWeights& weights) {
#ifdef ZEB_AVX2_ROUTINES
  if (usesAvx2Routines()) return weighTapsInAvx2(out, count, tent, lines, weights);
#endif
  weighTapsPlainly(out, 0, count, tent, lines, weights);
}

}  // namespace zeb
