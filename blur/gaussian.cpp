// The gaussian blur's choice of method, and the separable one that serves from four to ten pixels.
//
// Tent and taps are folded into one weight for each distance. A pass along the rows and a pass down the columns are
// then the same flat loop over a set of lines; they differ only in where the lines start.

#include "blur/gaussian.h"

#include <zebimg/effects/blur.h>
#include <zebplatform/support/hot_loop.h>

#include <array>

#include "blur/premultiplied.h"
#include "blur/tent.h"
#include "engine/padded_rows.h"
#include "engine/prepared.h"

namespace zeb {
namespace {

constexpr int kLeastTent = 8, kGreatestTent = 21;

struct Weights {
  explicit Weights(const IMGGAUSSTABLE& table) {
    const int side = table.tentRadius + 1;
    for (int d = 0; d < side; ++d) at[d] = 256 * (side - d) + (d <= table.lastTap ? table.taps[d] : 0);
    reciprocal = (1u << 24) / (side * side + table.tapSum / 256) + 1;
  }

  uint16_t at[kGreatestTent + 1] = {};  // In 256ths.
  uint32_t reciprocal;                  // Of the total in whole weights, times 2^24.
};

template <int Radius>
using Lines = std::array<const uint8_t*, 2 * Radius + 1>;

// The weighted sum has 25 bits, but is made with 16-bit arithmetic, which is twice as wide in a vector: once in 512ths
// with every term rounded down, and once exactly but wrapping around, which tells what the rounding has lost.
template <int Radius>
ZEB_HOT_LOOP void weighLines(uint8_t* __restrict out, size_t count, const Lines<Radius> lines, const Weights weights) {
  for (size_t i = 0; i < count; ++i) {
    uint16_t coarse = 0, wrapped = 0;
#pragma GCC unroll 22
    for (int d = 0; d <= Radius; ++d) {
      const uint16_t pair = d == 0 ? lines[Radius][i] : lines[Radius - d][i] + lines[Radius + d][i];
      coarse += uint32_t{weights.at[d]} * static_cast<uint16_t>(pair << 7) >> 16;
      wrapped += weights.at[d] * pair;
    }
    const uint16_t lost = wrapped - (coarse << 9);
    out[i] = static_cast<uint8_t>((2 * coarse + (lost >> 8)) * weights.reciprocal >> 24);
  }
}

// One row of either pass. `lineAt(d)` gives the samples that lie d steps from those of `out`.
template <int Radius>
void pass(std::span<uint8_t> out, const Weights& weights, auto lineAt) {
  Lines<Radius> lines;
  for (int d = -Radius; d <= Radius; ++d) lines[Radius + d] = lineAt(d);
  weighLines<Radius>(out.data(), out.size(), lines, weights);
}

template <int Radius = kLeastTent>
int blurSeparably(const TileGroup& group, const IMGGAUSSTABLE& table, const IMGPROGRESS* progress) {
  if constexpr (Radius < kGreatestTent) {
    if (table.tentRadius > Radius) return blurSeparably<Radius + 1>(group, table, progress);
  }
  const Weights weights(table);
  const tagRECT& area = group.dst.rect;
  const int planes = group.dst.pixelBytes;
  const PaddedRows source(group.src, area, Radius);

  // The first pass is kept only for the rows that the second one is looking at.
  constexpr int kRows = 2 * Radius + 1;
  const OwnedBlock ring(tagRECT::at(0, 0, area.width(), kRows), planes);
  const auto across = [&](int y) { return ring.row((y - area.bottom + Radius) % kRows); };
  const auto blurAcross = [&](int y) {
    pass<Radius>(across(y), weights, [&, row = source[y]](int dx) { return row + dx * planes; });
  };
  for (int y = area.bottom - Radius; y < area.bottom + Radius; ++y) blurAcross(y);
  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    blurAcross(y + Radius);
    pass<Radius>(out, weights, [&](int dy) { return across(y + dy).data(); });
  });
}

const IMGGAUSSTABLE& kernelOf(const IMGMAPPARAMS& effect) { return *static_cast<IMGGAUSSTABLE*>(effect.table1); }

int IMGKrnGaussianRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band,
                       IMGPROGRESS* progress, IMGMAPPARAMS* effect) {
  return blurSeparably({dst, dstStride, src, srcStride, *band, *effect}, kernelOf(*effect), progress);
}

constexpr IMGROWALPHAPROC IMGKrnGaussianRowsAlpha = premultipliedRows<IMGKrnGaussianRows>;

}  // namespace

void installTableKernel(IMGMAPPARAMS& effect) {
  effect.imageProc = nullptr;
  effect.rowProc = IMGKrnGaussianRows;
  effect.rowAlphaProc = IMGKrnGaussianRowsAlpha;
  effect.srcRectProc = IMGKrnSourceRect;
}

}  // namespace zeb

using namespace zeb;

IMGMAPPARAMS* IMGKrnGaussianBlurPrep(unsigned imageType, int radius) {
  return prepare(IMG_EFFECT_GAUSSIAN_BLUR, imageType, [&](PreparedEffect& effect) {
    effect.refuseUnless(hasByteSamples(imageType));
    if (radius < kLeastTableRadius) return IMGGBlurPrep(radius, static_cast<IMGMAPPARAMS*>(&effect));

    IMGGAUSSTABLE& table = makeTable<IMGGAUSSTABLE>(effect.table1, 1).front();
    table = IMGKrnBuildGaussianTable(std::min(radius, kGreatestTableRadius));
    effect.effectWords[kTentRadiusWord] = table.tentRadius;
    if (radius <= kGreatestTableRadius) return installTableKernel(effect);

    effect.effectWords[kLargeRadiusWord] = radius;
    effect.imageProc = IMGKrnGaussianBlurLarge;
  });
}
