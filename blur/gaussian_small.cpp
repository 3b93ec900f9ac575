// The gaussian below four pixels: a plain convolution with one of a few fixed kernels.
//
// The kernels are not separable, but they are symmetric. A source row is weighed once for each vertical distance, and
// each of these terms goes into the unfinished sums of the two output rows that lie so far away. The weights add up to
// 256, so everything fits 16 bits, and they are compiled in, so most products are a shift or nothing at all.

#include <zebimg/effects/blur.h>
#include <zebplatform/support/vector_paths.h>

#include <iterator>
#include <utility>
#include <vector>

#include "blur/gaussian_weights.h"
#include "blur/premultiplied.h"
#include "engine/padded_rows.h"
#include "engine/prepared.h"

namespace zeb {
namespace {

constexpr int kLevelWord = 1;

// Rows are worked on in strips, of which a tile has one, so that the compiler knows where the sums lie.
constexpr int kStripSamples = 4 * RIP_TILE_SIDE;

template <int Radius>
struct UnfinishedRows {
  alignas(64) uint16_t sums[2 * Radius][kStripSamples];
};

// Adds a source row to the sums, which move down by one; the lowest is finished by it and becomes `out`.
template <int Level, int Radius>
ZEB_HOT_LOOP void takeRow(uint8_t* __restrict out, UnfinishedRows<Radius>* __restrict rows, const uint8_t* in,
                          std::ptrdiff_t count, std::ptrdiff_t planes) {
  constexpr SmallKernel kKernel = kernelOfLevel(Level);
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    uint16_t terms[Radius + 1] = {};
#pragma GCC unroll 7
    for (int dx = 0; dx <= Radius; ++dx) {
      const uint16_t pair = dx == 0 ? in[i] : in[i - dx * planes] + in[i + dx * planes];
#pragma GCC unroll 7
      for (int dy = 0; dy <= Radius; ++dy) terms[dy] += kKernel.weightAt(dx, dy) * pair;
    }
    out[i] = static_cast<uint16_t>(rows->sums[0][i] + terms[Radius]) >> 8;
#pragma GCC unroll 11
    for (int k = 1; k < 2 * Radius; ++k) rows->sums[k - 1][i] = rows->sums[k][i] + terms[std::abs(k - Radius)];
    rows->sums[2 * Radius - 1][i] = terms[Radius];
  }
}

struct GBLURCTX {
  const IMGPROGRESS* progress;
  TileGroup group;
  int level;
};

// Blurs with the kernel of the last of the levels that the job's reaches, or of the first.
template <int Level, int... Higher>
int convolve(const GBLURCTX& job) {
  if constexpr (sizeof...(Higher) > 0) {
    if (job.level >= std::min({Higher...})) return convolve<Higher...>(job);
  }
  constexpr int kRadius = kernelOfLevel(Level).radius;
  const Block& dst = job.group.dst;
  const PaddedRows source(job.group.src, dst.rect, kRadius);
  const int samples = dst.rowBytes();
  std::vector<UnfinishedRows<kRadius>> strips((samples + kStripSamples - 1) / kStripSamples);

  const auto take = [&](int y, uint8_t* out) {
    for (int first = 0; first < samples; first += kStripSamples) {
      takeRow<Level>(out + first, &strips[first / kStripSamples], source[y] + first,
                     std::min(kStripSamples, samples - first), dst.pixelBytes);
    }
  };
  // What comes out while the sums fill up is overwritten by the first real row.
  for (int y = dst.rect.bottom - kRadius; y < dst.rect.bottom + kRadius; ++y) take(y, dst.data);
  return forEachRow(dst, job.progress, [&](int y, std::span<uint8_t> out) { take(y + kRadius, out.data()); });
}

// One `convolve` for the kernels' first levels, in order.
template <size_t... Kernel>
int convolveAtItsLevel(const GBLURCTX& job, std::index_sequence<Kernel...>) {
  return convolve<kSmallKernels[Kernel].firstLevel...>(job);
}

int smallGaussian(const TileGroup& group, const EFFECT_DATA&, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  // The record is the host's, which may have given it its type only afterwards.
  if (!hasByteSamples(effect.imageType)) return IMG_ERR_UNSUPPORTED;
  const GBLURCTX job{progress, group, effect.effectWords[kLevelWord]};
  return convolveAtItsLevel(job, std::make_index_sequence<std::size(kSmallKernels)>());
}

constexpr IMGROWPROC IMGGBlurRows = rowWorker<smallGaussian>;
constexpr IMGROWALPHAPROC IMGGBlurRowsAlpha = premultipliedRows<smallGaussian>;

}  // namespace
}  // namespace zeb

using namespace zeb;

void IMGGBlurPrep(int radius, void* record) {
  if (!record) return;
  auto& effect = *static_cast<IMGMAPPARAMS*>(record);
  const int level = radius / 10;
  const bool isServed = level <= kLastLevel && !has16BitSamples(effect.imageType);
  effect.effectWords[kLevelWord] = level;
  effect.effectWords[IMG_MARGIN_WORD] = kernelOfLevel(level).radius;
  // Whatever the record was before, it is now this blur and nothing else.
  effect.isChain = 0;
  effect.imageProc = effect.imageAlphaProc = nullptr;
  effect.rowProc = isServed ? IMGGBlurRows : refuseRows;
  effect.rowAlphaProc = IMGGBlurRowsAlpha;
  effect.srcRectProc = IMGSourceRectWithMargin;
  declareAnew(effect, {.refusal = hasByteSamples(effect.imageType) ? IMG_OK : IMG_ERR_UNSUPPORTED});
}
