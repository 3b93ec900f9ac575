// The motion blur of a source with alpha: a sum over the line's taps.
//
// Each source pixel is first turned into the terms that it adds to a sum: its samples times its alpha, the alpha, and a
// 1 unless it is transparent. A tap then adds a whole row of terms at once, with no case for edges or for transparency.

#include <zebplatform/support/vector_paths.h>

#include "blur/motion.h"
#include "engine/destination_walk.h"
#include "engine/prepared.h"
#include "engine/tile_group.h"
#include "engine/tile_reader.h"

namespace zeb {
namespace {

// Where the terms lie after those of the planes.
enum ExtraTerm { kAlphaTerm, kPresenceTerm, kExtraTerms };

tagRECT reachOf(std::span<const MOTIONBLURTAP> taps, const tagRECT& area) {
  tagRECT reach = area;
  for (const MOTIONBLURTAP& tap : taps) reach = RIPUnionRRect(reach, RIPOffsetRRect(area, tap.dx, tap.dy));
  return reach;
}

// A block whose samples are 16-bit terms.
OwnedBlock termsOf(const EFFECT_DATA& run, const tagRECT& area, int planes, int edge) {
  OwnedBlock terms(area, (planes + kExtraTerms) * sizeof(uint16_t));
  const tagRECT& bounds = run.srcBounds;
  const tagRECT present = edge == IMG_MOTION_EDGE_REPLICATE ? area : RIPIntersectRRect(area, bounds);
  TileReader colors(run.srcImage);
  AlphaReader alphas(run.srcImage);
  for (int y = present.bottom; y <= present.top; ++y) {
    for (int x = present.left; x <= present.right; ++x) {
      const int column = std::clamp(x, bounds.left, bounds.right), row = std::clamp(y, bounds.bottom, bounds.top);
      const uint8_t alpha = alphas.at(column, row);
      if (alpha == 0) continue;
      const uint8_t* color = colors.at(column, row);
      auto* out = reinterpret_cast<uint16_t*>(terms.at(x, y));
      for (int i = 0; i < planes; ++i) out[i] = color[i] * alpha;
      out[planes + kAlphaTerm] = alpha;
      out[planes + kPresenceTerm] = 1;
    }
  }
  return terms;
}

ZEB_HOT_LOOP void addTap(std::span<uint32_t> sums, const uint16_t* terms, uint16_t weight) {
  for (size_t i = 0; i < sums.size(); ++i) sums[i] += uint32_t{terms[i]} * weight;
}

// `alpha` may be null.
int blurGroup(const Block& color, const Block& alpha, const EFFECT_DATA& run, const IMGMAPPARAMS& effect,
              const IMGPROGRESS* progress) {
  const std::vector<MOTIONBLURTAP>& taps = paramsOf<BLURPARAMS>(effect).taps;
  const tagRECT& area = color.rect;
  const int planes = effect.planes, termCount = planes + kExtraTerms;
  const OwnedBlock terms = termsOf(run, reachOf(taps, area), planes, MotionLine(effect).edge);
  std::vector<uint32_t> sums(area.width() * termCount);

  return forEachRow(color, progress, [&](int y, std::span<uint8_t>) {
    std::ranges::fill(sums, 0);
    for (const auto& [dx, dy, weight] : taps) {
      addTap(sums, reinterpret_cast<const uint16_t*>(terms.at(area.left + dx, y + dy)), weight);
    }
    const uint32_t* sum = sums.data();
    for (int x = area.left; x <= area.right; ++x, sum += termCount) {
      const uint32_t opacity = sum[planes + kAlphaTerm];
      if (alpha) *alpha.at(x, y) = opacity == 0 ? 0 : opacity / sum[planes + kPresenceTerm];
      if (opacity == 0) continue;
      for (int i = 0; i < planes; ++i) color.at(x, y)[i] = sum[i] / opacity;
    }
  });
}

}  // namespace

int IMGMotionBlurImageAlpha(EFFECT_DATA* run, IMGMAPPARAMS* effect, IMGPROGRESS* progress) {
  return walkDestination(*run, bothHaveAlpha(*run), progress, [&](const Block& color, const Block& alpha) {
    return blurGroup(color, alpha, *run, *effect, progress);
  });
}

}  // namespace zeb
