// Filters written as a rule for one sample's window. The loop around the rule runs flat over a row's samples, whatever
// the number of planes, and vectorises as long as the rule has no branches.
#pragma once

#include <zebplatform/support/vector_paths.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "arithmetic/median.h"
#include "arithmetic/window.h"
#include "engine/tile_group.h"

namespace zeb {

/// A 5 x 5 kernel that looks the same from all four sides, and in a mirror.
struct RoundKernel {
  int sumOver(const Window<2>& w) const {
    return centre * w.centre() + side * w.four(1, 0) + corner * w.four(1, 1) + outerSide * w.four(2, 0) +
           outerBetween * static_cast<uint16_t>(w.four(2, 1) + w.four(1, 2)) + outerCorner * w.four(2, 2);
  }

  int centre, side, corner;
  int outerSide, outerBetween, outerCorner;
};

/// The rows for windows that are centred on the group's pixels.
inline PaddedRows centredRows(const TileGroup& group) { return {group.src, group.dst.rect, 1}; }

/// The rows for windows that end at the group's pixels, and so have their centres `radius` columns to the left. Such
/// windows take the block's last column for a repetition of the one before it.
inline PaddedRows trailingRows(const TileGroup& group, int radius) {
  tagRECT read = group.src.rect;
  if (read.width() > 1) --read.right;
  return {group.src.part(read), RIPOffsetRRect(group.dst.rect, -radius, 0), radius};
}

/// Sets row y of `out` to the 3 x 3 medians.
inline void medianRow(const Block& out, int y, const PaddedRows& rows) {
  medianOfNine(out.row(y), rows[y - 1], rows[y], rows[y + 1], out.pixelBytes);
}

namespace {

template <int Radius, class Rule>
ZEB_HOT_LOOP void applyToWindows(uint8_t* __restrict out, std::ptrdiff_t count, Window<Radius> window, Rule rule) {
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    window.moveTo(i);
    out[i] = rule(window);
  }
}

/// Sets each sample in row y of `out` to `rule(window)`.
template <int Radius, class Rule>
void filterRow(const Block& out, int y, const PaddedRows& rows, Rule rule) {
  applyToWindows(out.row(y).data(), out.rowBytes(), Window<Radius>(rows, y, out.pixelBytes), rule);
}

/// The same for all rows. Answers `IMG_OK` or `IMG_CANCELLED`.
template <int Radius, class Rule>
[[nodiscard]] int filterRows(const Block& out, const PaddedRows& rows, const IMGPROGRESS* progress, Rule rule) {
  return forEachRow(out, progress, [&](int y, std::span<uint8_t>) { filterRow<Radius>(out, y, rows, rule); });
}

// What a column of five samples adds to the sum of a window, by where it stands in the window: in the middle (0), next
// to it (1) or at the edge (2). `centre` is the column's sample in the window's middle row, `next` the sum of the two
// beside that, and `outer` the sum of the two at the column's ends.
template <int Place>
int32_t weighColumn(const RoundKernel& k, int centre, int next, int outer) {
  if constexpr (Place == 0) return k.centre * centre + k.side * next + k.outerSide * outer;
  if constexpr (Place == 1) return k.side * centre + k.corner * next + k.outerBetween * outer;
  return k.outerSide * centre + k.outerBetween * next + k.outerCorner * outer;
}

// A template, as the files that include this without a round kernel need no copy of it.
template <class Kernel>
ZEB_HOT_LOOP void weighColumns(int32_t* __restrict asCentre, int32_t* __restrict asNext, int32_t* __restrict asOuter,
                               const uint8_t* __restrict farBelow, const uint8_t* __restrict below,
                               const uint8_t* __restrict middle, const uint8_t* __restrict above,
                               const uint8_t* __restrict farAbove, std::ptrdiff_t count, Kernel kernel) {
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const int centre = middle[i], next = below[i] + above[i], outer = farBelow[i] + farAbove[i];
    asCentre[i] = weighColumn<0>(kernel, centre, next, outer);
    asNext[i] = weighColumn<1>(kernel, centre, next, outer);
    asOuter[i] = weighColumn<2>(kernel, centre, next, outer);
  }
}

template <class Finish>
ZEB_HOT_LOOP void addColumns(uint8_t* __restrict out, const int32_t* __restrict asCentre,
                             const int32_t* __restrict asNext, const int32_t* __restrict asOuter, std::ptrdiff_t count,
                             std::ptrdiff_t planes, Finish finish) {
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    out[i] = finish(asCentre[i] + asNext[i - planes] + asNext[i + planes] + asOuter[i - 2 * planes] +
                    asOuter[i + 2 * planes]);
  }
}

}  // namespace

/// A round kernel's sums over the windows of a group's rows, gathered column by column: each column of five samples
/// is weighed once for each of the three places that it takes in the windows around it, and a window adds up the
/// shares of its five columns. A sample then costs 9 products and 12 sums from 5 loads, where weighing each window on
/// its own takes 6 products and 24 sums from 25 loads. The sums are exactly those of `RoundKernel::sumOver`.
class RoundKernelRows {
 public:
  /// For rows as wide as those of `out`.
  RoundKernelRows(const RoundKernel& kernel, const Block& out)
      : kernel_(kernel), planes_(out.pixelBytes), samples_(out.rowBytes()), weighed_(3 * (samples_ + 4 * planes_)) {}

  /// Sets each sample in row y of `out` to `finish(sum)`, the sum being that of the sample's window in `rows`.
  template <class Finish>
  void filterRow(const Block& out, int y, const PaddedRows& rows, Finish finish) {
    const std::ptrdiff_t margin = 2 * planes_, width = samples_ + 2 * margin;
    int32_t* const asCentre = weighed_.data();
    int32_t* const asNext = asCentre + width;
    int32_t* const asOuter = asNext + width;
    weighColumns(asCentre, asNext, asOuter, rows[y - 2] - margin, rows[y - 1] - margin, rows[y] - margin,
                 rows[y + 1] - margin, rows[y + 2] - margin, width, kernel_);
    addColumns(out.row(y).data(), asCentre + margin, asNext + margin, asOuter + margin, samples_, planes_, finish);
  }

 private:
  RoundKernel kernel_;
  std::ptrdiff_t planes_;
  std::ptrdiff_t samples_;
  std::vector<int32_t> weighed_;
};

}  // namespace zeb
