// Maximum and minimum. The extreme of a square is that of its columns' extremes, and counting a sample twice does no
// harm, which both halves make use of.
//
// Upward, the rows are taken in batches of a window's height (van Herk's method). Every window is the upper end of one
// batch and the lower end of the next, so three comparisons a sample do at any radius. Sideways that would not
// vectorise; there each pass joins three overlapping stretches into one up to three times as long.

#include <zebplatform/support/hot_loop.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "arithmetic/median.h"
#include "engine/padded_rows.h"
#include "engine/tile_group.h"
#include "filters/blend.h"
#include "filters/kernel_params.h"
#include "filters/rank_order.h"

namespace zeb {
namespace {

// The widest vector, and a line of the cache.
constexpr int kChunk = 64;

using Pick = uint8_t (*)(uint8_t, uint8_t);

// Picks among three rows, none of which overlaps `out`. The last chunk laps over the one before, so that no row ends
// in a slow loop over single samples.
template <Pick pick>
void pickRow(uint8_t* __restrict out, int count, const uint8_t* a, const uint8_t* b, const uint8_t* c) {
  const auto pickChunk = [&](std::ptrdiff_t first, std::ptrdiff_t length) {
    for (std::ptrdiff_t i = first; i < first + length; ++i) out[i] = pick(pick(a[i], b[i]), c[i]);
  };
  if (count < kChunk) return pickChunk(0, count);
  pickChunk(0, (count - 1) / kChunk * kChunk);
  pickChunk(count - kChunk, kChunk);
}

// The extremes of a group's windows, row after row from the bottom.
template <Pick pick>
class RunningExtremes {
 public:
  RunningExtremes(const ConstBlock& source, const tagRECT& area, int radius)
      : rows_(source, area, radius),
        radius_(radius),
        side_(2 * radius + 1),
        planes_(source.pixelBytes),
        count_((area.width() + 2 * radius) * planes_),
        bottom_(area.bottom),
        stride_((count_ / kChunk + 1) * kChunk),
        scratch_((side_ + 4) * stride_ + kChunk),
        lowerEnd_{scratchRow(side_), scratchRow(side_ + 1)},
        stretches_{scratchRow(side_ + 2), scratchRow(side_ + 3)} {}

  ZEB_HOT_LOOP void computeRow(int y, std::span<uint8_t> out) {
    pickColumns(y, stretches_[0]);
    for (int length = 1; length < side_; std::swap(stretches_[0], stretches_[1])) {
      const int gain = std::min(2 * length, side_ - length);
      length += gain;
      const uint8_t* in = stretches_[0];
      pickRow<pick>(length == side_ ? out.data() : stretches_[1], count_ - (length - 1) * planes_, in,
                    in + gain / 2 * planes_, in + gain * planes_);
    }
  }

 private:
  const uint8_t* sourceRow(int y) const { return rows_[y] - radius_ * planes_; }
  uint8_t* scratchRow(int index) {
    const size_t toAligned = -reinterpret_cast<uintptr_t>(scratch_.data()) % kChunk;
    return &scratch_[toAligned + index * stride_];
  }

  void pickColumns(int y, uint8_t* out) {
    const int place = (y - bottom_) % side_;
    const uint8_t* entering = sourceRow(y + radius_);
    if (place == 0) startBatch(y - radius_);
    // The batch's top row is in all of its windows, so it can stand for a lower end that is still empty.
    const uint8_t* before = place == 0 ? entering : lowerEnd_[0];
    pickRow<pick>(lowerEnd_[1], count_, before, entering, entering);
    std::swap(lowerEnd_[0], lowerEnd_[1]);
    pickRow<pick>(out, count_, scratchRow(place), lowerEnd_[0], lowerEnd_[0]);
  }

  // Scratch row i becomes the extreme of the batch from its row i upward.
  void startBatch(int bottom) {
    const uint8_t* above = sourceRow(bottom + side_ - 1);
    for (int i = side_ - 1; i >= 0; above = scratchRow(i--)) {
      pickRow<pick>(scratchRow(i), count_, sourceRow(bottom + i), above, above);
    }
  }

  PaddedRows rows_;
  int radius_;
  int side_;
  int planes_;
  int count_;  // The samples of a row with its margins.
  int bottom_;
  int stride_;
  std::vector<uint8_t> scratch_;
  // Each is read from its first row while it is written to its second.
  uint8_t* lowerEnd_[2];
  uint8_t* stretches_[2];
};

void restoreChroma(std::span<uint8_t> lab, std::span<const uint8_t> source) {
  for (size_t i = 0; i < lab.size(); i += 3) std::copy_n(&source[i + 1], 2, &lab[i + 1]);
}

template <Pick pick>
int filterGroup(const TileGroup& group, const tagRECT& region, const IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  const auto& params = paramsOf<IMGKRNPARAMS>(effect);
  const int weight = weightOfPercent(params.level);
  RunningExtremes<pick> extremes(group.src.part(validPartOf(group.src.rect, region)), group.dst.rect, params.radius);
  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    extremes.computeRow(y, out);
    if (weight < kFullWeight) blendRow(out, group.sourceRow(y).data(), weight);
    if (effect.imageType == R_IMG_LAB) restoreChroma(out, group.sourceRow(y));
  });
}

}  // namespace

int pickExtremes(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  // More ink is darker.
  const bool takesHigher = (effect.kind == IMG_EFFECT_MAXIMUM) != (effect.imageType == R_IMG_CMYK);
  return (takesHigher ? filterGroup<higher> : filterGroup<lower>)(group, band.srcRegion, effect, progress);
}

}  // namespace zeb
