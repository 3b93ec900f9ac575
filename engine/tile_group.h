// What a row worker is handed, as blocks in source coordinates.
#pragma once

#include <zebimg/effects/engine.h>
#include <zebplatform/support/block.h>

#include <algorithm>
#include <span>

#include "engine/progress.h"

namespace zeb {

/// The engine sees to it that `src` holds `dst`'s rectangle and lies inside the source image. The two are the same
/// memory only for an effect that reads nothing but the pixel itself.
struct TileGroup {
  TileGroup(uint8_t* dstBytes, int dstStride, const uint8_t* srcBytes, int srcStride, const EFFECT_DATA& band,
            const IMGMAPPARAMS& effect)
      : dst{dstBytes, dstStride, band.dstRect, RIPGetNumPlanesFromType(effect.imageType)},
        src{srcBytes, srcStride, band.srcRect, dst.pixelBytes} {}

  TileGroup(const Block& output, const ConstBlock& source) : dst(output), src(source) {}

  /// The alpha that goes with this group, as a group of one plane.
  TileGroup alpha(uint8_t* dstAlpha, int dstAlphaStride, const uint8_t* srcAlpha, int srcAlphaStride) const {
    return {{dstAlpha, dstAlphaStride, dst.rect, 1}, {srcAlpha, srcAlphaStride, src.rect, 1}};
  }

  /// The source pixels of row y in the group's own columns.
  std::span<const uint8_t> sourceRow(int y) const {
    return {src.at(dst.rect.left, y), static_cast<size_t>(dst.rowBytes())};
  }

  Block dst;
  ConstBlock src;
};

/// A row worker is written as a function of its group, its band's run record, its progress and the prepared record:
///
///     int work(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect);
///
/// and its alpha form with the alpha group after the colour group. The slot that a Prep installs is made from it by
/// one line, under the worker's own name: `constexpr IMGROWPROC IMGDeinterlaceRows = rowWorker<deinterlace>;`.
template <auto Work>
int rowWorker(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, EFFECT_DATA* band, IMGPROGRESS* progress,
              IMGMAPPARAMS* effect) {
  return Work(TileGroup(dst, dstStride, src, srcStride, *band, *effect), *band, progress, *effect);
}

template <auto Work>
int rowAlphaWorker(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, uint8_t* dstAlpha,
                   int dstAlphaStride, const uint8_t* srcAlpha, int srcAlphaStride, EFFECT_DATA* band,
                   IMGPROGRESS* progress, IMGMAPPARAMS* effect) {
  const TileGroup color(dst, dstStride, src, srcStride, *band, *effect);
  return Work(color, color.alpha(dstAlpha, dstAlphaStride, srcAlpha, srcAlphaStride), *band, progress, *effect);
}

/// Calls `work(y, row)` for each row of a block from the bottom up, reporting as it goes.
/// Answers `IMG_OK` or `IMG_CANCELLED`.
template <class Work>
[[nodiscard]] int forEachRow(const Block& block, const IMGPROGRESS* progress, Work&& work) {
  return forEachStep(block.rect.bottom, block.rect.top, progress, [&](int y) { work(y, block.row(y)); });
}

/// The same for a group's destination rows.
template <class Work>
[[nodiscard]] int forEachRow(const TileGroup& group, const IMGPROGRESS* progress, Work&& work) {
  return forEachRow(group.dst, progress, work);
}

/// Copies a row; it may be copied onto itself.
inline void copy(std::span<uint8_t> out, std::span<const uint8_t> in) {
  if (out.data() != in.data()) std::ranges::copy(in, out.begin());
}

/// Gives a group's destination its source pixels unchanged.
inline void copySource(const TileGroup& group) {
  for (int y = group.dst.rect.bottom; y <= group.dst.rect.top; ++y) copy(group.dst.row(y), group.sourceRow(y));
}

/// `wanted` grown by the margins, which may be of any size, and cut to `bounds`.
constexpr tagRECT grownWithin(const tagRECT& wanted, int64_t marginX, int64_t marginY, const tagRECT& bounds) {
  const tagRECT low = RIPOffsetRRect(wanted, -marginX, -marginY), high = RIPOffsetRRect(wanted, marginX, marginY);
  return RIPIntersectRRect({low.left, high.top, high.right, low.bottom}, bounds);
}

}  // namespace zeb
