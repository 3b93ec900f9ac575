// What the tent filters share with the gaussian that is built on a tent.
#pragma once

#include <zebimg/effects/engine.h>

#include <cstddef>

namespace zeb {

/// The effect word that holds the tent's half width.
inline constexpr int kTentRadiusWord = 1;

/// The source-rectangle callback: grows the rectangle by that, and by one more column on the right.
void IMGKrnSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect);

/// Sums the samples of each plane, and sums those sums: `out[i]` is the sum over j <= i of the sum over k <= j, of
/// the plane of i. The sums may wrap around, as only their differences are used.
template <int Planes, class Sample>
void sumTwice(uint32_t* __restrict out, const Sample* in, size_t count) {
  uint32_t once[Planes] = {}, twice[Planes] = {};
  for (size_t i = 0; i < count; i += Planes) {
    for (int plane = 0; plane < Planes; ++plane) out[i + plane] = twice[plane] += once[plane] += in[i + plane];
  }
}

/// Moves tents one row up the columns: each slope takes the second difference of the rows at its feet and its peak,
/// and each sum takes its slope.
void slideColumns(uint32_t* __restrict sums, uint32_t* __restrict slopes, size_t count, const uint8_t* below,
                  const uint8_t* peak, const uint8_t* above);

}  // namespace zeb
