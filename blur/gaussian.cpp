// The gaussian blur's choice of method, and the separable one that serves from four to ten pixels.
//
// The kernel is a tent with a few taps that bend its middle into a bell. A tent is a box of a box, so its sum is a
// second difference of running sums, and costs the same for any width; only the taps are weighed one by one. Along a
// row the running sums come first and the difference is taken in a flat loop; down the columns the difference of the
// rows is summed up twice from row to row. Both passes end in the same flat loop, which adds the taps and scales.

#include "blur/gaussian.h"

#include <zebimg/effects/blur.h>
#include <zebplatform/support/hot_loop.h>
#include <zebplatform/support/pixels.h>

#include <array>
#include <vector>

#include "blur/premultiplied.h"
#include "blur/tent.h"
#include "engine/padded_rows.h"
#include "engine/prepared.h"

namespace zeb {
namespace {

constexpr int kGreatestLastTap = 12;

template <int LastTap>
struct Taps {
  explicit Taps(const IMGGAUSSTABLE& table) {
    const int side = table.tentRadius + 1;
    for (int d = 0; d <= LastTap; ++d) {
      const int tap = (d <= table.lastTap ? table.taps[d] : 0) + kRaise;
      raised[d] = static_cast<uint16_t>(tap);
      scaled[d] = static_cast<uint16_t>(tap * kScale);
    }
    reciprocal = (1u << 24) / (side * side + table.tapSum / 256) + 1;
  }

  // No tap of any radius reaches 1024, so that raised taps are positive and scaled ones still fit 16 bits.
  static constexpr int kRaise = 1024, kScale = 16;

  uint16_t raised[LastTap + 1];  // In 256ths, from the centre outward, plus the raise.
  uint16_t scaled[LastTap + 1];  // The same times the scale.
  uint32_t reciprocal;           // Of the total in whole weights, times 2^24.
};

template <int LastTap>
using Lines = std::array<const uint8_t*, 2 * LastTap + 1>;

// Adds the taps to the tent, `tentAt(i)` in whole weights, and scales the sum back to a sample. The taps' sum in 256ths
// takes 22 bits, but is made with 16-bit arithmetic, which is twice as wide in a vector: once with every term in whole
// weights and rounded down, and once exactly but wrapping around, which tells what the rounding has lost. The taps are
// raised to be positive, which adds a whole multiple of the samples that is taken off again.
template <int LastTap, class Tent>
ZEB_HOT_LOOP void weigh(uint8_t* __restrict out, size_t count, Tent tentAt, const Lines<LastTap> lines,
                        const Taps<LastTap> taps) {
  constexpr int kRaise = Taps<LastTap>::kRaise, kScale = Taps<LastTap>::kScale;
  for (size_t i = 0; i < count; ++i) {
    uint16_t wrapped = 0, coarse = 0, samples = 0;
#pragma GCC unroll 13
    for (int d = 0; d <= LastTap; ++d) {
      const uint16_t pair = d == 0 ? lines[LastTap][i] : lines[LastTap - d][i] + lines[LastTap + d][i];
      wrapped += taps.raised[d] * pair;
      coarse += uint32_t{taps.scaled[d]} * static_cast<uint16_t>(pair * (256 / kScale)) >> 16;
      samples += pair;
    }
    const uint16_t lost = wrapped - static_cast<uint16_t>(coarse << 8);
    const int32_t sum = static_cast<int32_t>(tentAt(i)) + coarse + (lost >> 8) - samples * (kRaise / 256);
    out[i] = static_cast<uint8_t>(static_cast<uint32_t>(sum) * taps.reciprocal >> 24);
  }
}

template <int LastTap = 1>
int blurSeparably(const TileGroup& group, const IMGGAUSSTABLE& table, const IMGPROGRESS* progress) {
  if constexpr (LastTap < kGreatestLastTap) {
    if (table.lastTap > LastTap) return blurSeparably<LastTap + 1>(group, table, progress);
  }
  const Taps<LastTap> taps(table);
  const int tent = table.tentRadius, planes = group.dst.pixelBytes;
  const tagRECT& area = group.dst.rect;
  const size_t samples = group.dst.rowBytes(), foot = size_t(tent + 1) * planes, reach = size_t(tent) * planes;
  const PaddedRows source(group.src, area, tent);

  // Along a row: the padded row summed twice, after two pixels of zeros.
  std::vector<uint32_t> rowSums(2 * planes + samples + 2 * reach);
  const auto tentAcross = [sums = rowSums.data(), foot](size_t i) {
    return sums[i] - 2 * sums[i + foot] + sums[i + 2 * foot];
  };
  // The first pass is kept only for the rows that the second one is looking at.
  const int ringRows = 2 * tent + 3, lowest = area.bottom - tent - 2;
  const OwnedBlock ring(tagRECT::at(0, 0, area.width(), ringRows), planes);
  const auto across = [&](int y) { return ring.row((y - lowest) % ringRows).data(); };
  const auto blurAcross = [&](int y) {
    const uint8_t* row = source[y];
    withPlanes(planes, [&]<int Planes>() { sumTwice<Planes>(&rowSums[2 * Planes], row - reach, samples + 2 * reach); });
    Lines<LastTap> lines;
    for (int d = -LastTap; d <= LastTap; ++d) lines[LastTap + d] = row + d * planes;
    weigh<LastTap>(across(y), samples, tentAcross, lines, taps);
  };
  for (int y = area.bottom - tent - 1; y <= area.bottom + tent; ++y) blurAcross(y);

  // Down the columns: the tent's sum at the current row, and its rise from the row below.
  std::vector<uint32_t> columns(samples), slopes(samples);
  for (int d = -tent - 1; d <= tent; ++d) {
    const uint8_t* line = across(area.bottom + d);
    const uint32_t weight = d < 0 ? tent + 1 + d : tent + 1 - d;
    const uint32_t rise = d < 0 ? -1u : 1u;
    for (size_t i = 0; i < samples; ++i) {
      if (d >= -tent) columns[i] += weight * line[i];
      slopes[i] += rise * line[i];
    }
  }
  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    if (y > area.bottom) {
      blurAcross(y + tent);
      slideColumns(columns.data(), slopes.data(), samples, across(y - tent - 2), across(y - 1), across(y + tent));
    }
    Lines<LastTap> lines;
    for (int d = -LastTap; d <= LastTap; ++d) lines[LastTap + d] = across(y + d);
    weigh<LastTap>(
        out.data(), samples, [sums = columns.data()](size_t i) { return sums[i]; }, lines, taps);
  });
}

const IMGGAUSSTABLE& kernelOf(const IMGMAPPARAMS& effect) { return *static_cast<IMGGAUSSTABLE*>(effect.table1); }

int tableGaussian(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  return blurSeparably(group, kernelOf(effect), progress);
}

constexpr IMGROWPROC IMGKrnGaussianRows = rowWorker<tableGaussian>;
constexpr IMGROWALPHAPROC IMGKrnGaussianRowsAlpha = premultipliedRows<tableGaussian>;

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
    effect.traits.reach = Reach::kSourceArea;
  });
}
