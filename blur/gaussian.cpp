// The gaussian blur's choice of method, and the separable one that serves from four to ten pixels.
//
// The kernel is a tent with a few taps that bend its middle into a bell. A tent is a box of a box, so its sum is a
// second difference of running sums, and costs the same for any width; only the taps are weighed one by one. Down the
// columns the difference of the rows is summed up twice from row to row, which is cheap, since the columns lie side by
// side. Along a row the running sums go one sample after another, so where the tent is narrow the whole kernel is
// weighed like the taps instead, which gives the same sums. Both passes end in weighing, many samples at once, and
// scaling.

#include "blur/gaussian.h"

#include <zebimg/effects/blur.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "blur/gaussian_taps.h"
#include "blur/premultiplied.h"
#include "blur/tent.h"
#include "engine/padded_rows.h"
#include "engine/prepared.h"

namespace zeb {
namespace {

// The tent's sum from running sums of running sums: one beyond each foot, less twice the peak.
ZEB_HOT_LOOP void secondDifference(uint32_t* __restrict tent, const uint32_t* sums, size_t count, size_t foot) {
  for (size_t i = 0; i < count; ++i) tent[i] = sums[i] - 2 * sums[i + foot] + sums[i + 2 * foot];
}

TapWeights weightsOf(const IMGGAUSSTABLE& table) {
  // No radius that is served has more taps; the bound keeps a table from elsewhere inside the lines.
  TapWeights weights{.lastTap = std::clamp(table.lastTap, 0, kGreatestLastTap)};
  for (int d = 0; d <= weights.lastTap; ++d) weights.taps[d] = static_cast<int16_t>(table.taps[d]);
  const int side = table.tentRadius + 1;
  weights.reciprocal = (1u << 24) / (side * side + table.tapSum / 256) + 1;
  return weights;
}

// Weighing the whole kernel costs a multiply-add for every two distances; running sums for the tent cost about as much
// as this many more.
constexpr int kCostOfRunningSums = 6;

// The kernel of a pass in 256ths, tent and taps together, where that is the cheaper way along a row.
std::optional<TapWeights> wholeKernelOf(const IMGGAUSSTABLE& table, const TapWeights& taps) {
  const int tent = table.tentRadius;
  if (tent > kGreatestLastTap || tent < taps.lastTap || tent / 2 > taps.lastTap / 2 + kCostOfRunningSums) return {};
  TapWeights whole{.lastTap = tent, .reciprocal = taps.reciprocal};
  for (int d = 0; d <= tent; ++d) {
    whole.taps[d] = static_cast<int16_t>(256 * (tent + 1 - d) + (d <= taps.lastTap ? taps.taps[d] : 0));
  }
  return whole;
}

int blurSeparably(const TileGroup& group, const IMGGAUSSTABLE& table, const IMGPROGRESS* progress) {
  const TapWeights weights = weightsOf(table);
  const int tent = table.tentRadius, planes = group.dst.pixelBytes, last = weights.lastTap;
  const tagRECT& area = group.dst.rect;
  const size_t samples = group.dst.rowBytes(), foot = size_t(tent + 1) * planes, reach = size_t(tent) * planes;
  const PaddedRows source(group.src, area, tent);
  std::array<const uint8_t*, 2 * kGreatestLastTap + 1> lines;

  // Along a row: the whole kernel at once where the tent is narrow enough; else the padded row summed twice, after two
  // pixels of zeros, the tent as its second difference, and the taps beside it.
  const std::optional<TapWeights> wholeKernel = wholeKernelOf(table, weights);
  std::vector<uint32_t> rowSums(wholeKernel ? 0 : 2 * planes + samples + 2 * reach),
      tentAcross(wholeKernel ? 0 : samples);
  // The first pass is kept only for the rows that the second one is looking at.
  const int ringRows = 2 * tent + 3, lowest = area.bottom - tent - 2;
  const OwnedBlock ring(tagRECT::at(0, 0, area.width(), ringRows), planes);
  const auto across = [&](int y) { return ring.row((y - lowest) % ringRows).data(); };
  const auto blurAcross = [&](int y) {
    const uint8_t* row = source[y];
    if (wholeKernel) {
      for (int d = -tent; d <= tent; ++d) lines[tent + d] = row + d * planes;
      return weighTaps(across(y), samples, nullptr, lines.data(), *wholeKernel);
    }
    withPlanes(planes, [&]<int Planes>() { sumTwice<Planes>(&rowSums[2 * Planes], row - reach, samples + 2 * reach); });
    secondDifference(tentAcross.data(), rowSums.data(), samples, foot);
    for (int d = -last; d <= last; ++d) lines[last + d] = row + d * planes;
    weighTaps(across(y), samples, tentAcross.data(), lines.data(), weights);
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
    for (int d = -last; d <= last; ++d) lines[last + d] = across(y + d);
    weighTaps(out.data(), samples, columns.data(), lines.data(), weights);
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
