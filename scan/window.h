// Filters written as a rule for one sample's window. The loop around the rule runs flat over a row's samples, whatever
// the number of planes, and vectorises as long as the rule has no branches.
#pragma once

#include <zebplatform/support/hot_loop.h>

#include <cstddef>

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

}  // namespace
}  // namespace zeb
