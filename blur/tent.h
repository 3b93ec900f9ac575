// What the tent filters share with the gaussian that is built on a tent.
#pragma once

#include <zebimg/effects/engine.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zeb {

/// The effect word that holds the tent's half width.
inline constexpr int kTentRadiusWord = 1;

/// The source-rectangle callback: grows the rectangle by that, and by one more column on the right.
void IMGKrnSourceRect(const tagRECT* wanted, const tagRECT* bounds, tagRECT* block, IMGMAPPARAMS* effect);

/// Sums the samples of each plane, and sums those sums: `out[i]` is the sum over j <= i of the sum over k <= j, of
/// the plane of i. The sums may wrap around, as only their differences are used.
///
/// Each sum waits for the one before it, so the 32-bit sums of a pixel's planes go side by side in four lanes, and
/// their chains run at once. A pixel of three planes also reads and writes the next pixel's first sample, which that
/// pixel then writes again; so the last pixel, which has no next one, goes on its own. Bytes are quicker in the plain
/// loop, which the compiler widens itself.
template <int Planes, class Sample>
void sumTwice(uint32_t* __restrict out, const Sample* in, size_t count) {
  static_assert(sizeof(Sample) == 1 || sizeof(Sample) == sizeof(uint32_t), "bytes or sums");
  if constexpr (Planes >= 3 && sizeof(Sample) == sizeof(uint32_t)) {
    using Lanes = uint32_t __attribute__((vector_size(16)));
    Lanes once{}, twice{};
    // The pixels whose four lanes lie inside, counted, so that the short loop may be unrolled.
    const size_t pixels = count < 4 ? 0 : (count - 4) / Planes + 1;
#pragma GCC unroll 4
    for (size_t pixel = 0; pixel < pixels; ++pixel) {
      Lanes samples;
      std::memcpy(&samples, in + pixel * Planes, sizeof samples);
      twice += once += samples;
      std::memcpy(out + pixel * Planes, &twice, sizeof twice);
    }
    for (size_t i = pixels * Planes; i < count; i += Planes) {
      for (int plane = 0; plane < Planes; ++plane) out[i + plane] = twice[plane] += once[plane] += in[i + plane];
    }
  } else {
    uint32_t once[Planes] = {}, twice[Planes] = {};
    for (size_t i = 0; i < count; i += Planes) {
      for (int plane = 0; plane < Planes; ++plane) out[i + plane] = twice[plane] += once[plane] += in[i + plane];
    }
  }
}

/// Moves tents one row up the columns: each slope takes the second difference of the rows at its feet and its peak,
/// and each sum takes its slope.
void slideColumns(uint32_t* __restrict sums, uint32_t* __restrict slopes, size_t count, const uint8_t* below,
                  const uint8_t* peak, const uint8_t* above);

}  // namespace zeb
