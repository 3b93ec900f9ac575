// Median, and dust and scratch. The two smallest windows are sorting networks, which handle a whole vector of samples
// at a time; the others are counted in histograms.

#include "arithmetic/median.h"

#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "engine/padded_rows.h"
#include "engine/tile_group.h"
#include "filters/blend.h"
#include "filters/kernel_params.h"
#include "filters/rank_order.h"
#include "filters/sliding_median.h"

namespace zeb {
namespace {

using Five = std::array<uint8_t, 5>;

// Two sorted pairs make the first four: the lower low and the higher high are its ends, the other two its middle. The
// fifth then finds its place. The compiler drops the comparisons whose results are not used, and when only some ranks
// are wanted, fewer are left of this than of a sorting network.
Five sorted(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e) {
  const uint8_t firstLow = lower(a, b), firstHigh = higher(a, b), secondLow = lower(c, d), secondHigh = higher(c, d);
  const uint8_t inner = higher(firstLow, secondLow), outer = lower(firstHigh, secondHigh);
  const std::array<uint8_t, 4> four{lower(firstLow, secondLow), lower(inner, outer), higher(inner, outer),
                                    higher(firstHigh, secondHigh)};
  return {lower(four[0], e), higher(four[0], lower(four[1], e)), higher(four[1], lower(four[2], e)),
          higher(four[2], lower(four[3], e)), higher(four[3], e)};
}

// Once a window's columns and then its rows are sorted, it rises from one corner to the opposite one, and its median
// lies on one of the three diagonals across the middle: it is the lower one's highest, the upper one's lowest or the
// main one's middle, whichever is between the others. Each sorted column serves the five windows that hold it, so a
// stretch of the row has its columns sorted once, rank by rank, into buffers that stay in the first-level cache.
ZEB_HOT_LOOP void medianOfTwentyFive(uint8_t* __restrict out, std::ptrdiff_t count,
                                     const std::array<const uint8_t*, 5> rows, std::ptrdiff_t planes) {
  constexpr std::ptrdiff_t kStretch = 1024, kMargin = 4 * 8;  // for pixels of up to 8 bytes
  alignas(32) uint8_t ranks[5][kStretch + kMargin];
  for (std::ptrdiff_t start = 0; start < count; start += kStretch) {
    const std::ptrdiff_t length = std::min(kStretch, count - start), first = start - 2 * planes;
    uint8_t* __restrict rank0 = ranks[0];
    uint8_t* __restrict rank1 = ranks[1];
    uint8_t* __restrict rank2 = ranks[2];
    uint8_t* __restrict rank3 = ranks[3];
    uint8_t* __restrict rank4 = ranks[4];
    for (std::ptrdiff_t i = 0; i < length + 4 * planes; ++i) {
      const std::ptrdiff_t at = first + i;
      const Five column = sorted(rows[0][at], rows[1][at], rows[2][at], rows[3][at], rows[4][at]);
      rank0[i] = column[0], rank1[i] = column[1], rank2[i] = column[2], rank3[i] = column[3], rank4[i] = column[4];
    }
    for (std::ptrdiff_t i = 0; i < length; ++i) {
      const auto row = [&](const uint8_t* rank) {
        return sorted(rank[i], rank[i + planes], rank[i + 2 * planes], rank[i + 3 * planes], rank[i + 4 * planes]);
      };
      // Rank by rank, each row's part of the three diagonals is taken at once, which leaves fewer values to hold.
      const Five a = row(rank0);
      uint8_t lowerDiagonal = a[3];
      const Five b = row(rank1);
      lowerDiagonal = higher(lowerDiagonal, b[2]);
      uint8_t upperDiagonal = b[4];
      const Five c = row(rank2);
      lowerDiagonal = higher(lowerDiagonal, c[1]), upperDiagonal = lower(upperDiagonal, c[3]);
      const Five d = row(rank3);
      lowerDiagonal = higher(lowerDiagonal, d[0]), upperDiagonal = lower(upperDiagonal, d[2]);
      const Five e = row(rank4);
      upperDiagonal = lower(upperDiagonal, e[1]);
      out[start + i] = middleOf(lowerDiagonal, sorted(a[4], b[3], c[2], d[1], e[0])[2], upperDiagonal);
    }
  }
}

// The columns that a group's windows slide over. One that the first window would have outside the valid part is the
// first pixel's own, on either side; one that enters later from beyond the right edge is the edge's.
class WindowColumns {
 public:
  /// Nearly always, that comes to the same as repeating the edges.
  static bool isPlain(const tagRECT& area, const tagRECT& valid, int radius) {
    return area.left + radius <= valid.right && (valid.left == area.left || valid.left <= area.left - radius);
  }

  WindowColumns(const TileGroup& group, const tagRECT& valid, int radius) : block_(group.src.part(valid)) {
    const tagRECT& area = group.dst.rect;
    const int firstWindowRight = area.left + radius;
    if (isPlain(area, valid, radius)) return;

    gathered_ = OwnedBlock({area.left - radius, valid.top, area.right + radius, valid.bottom}, block_.pixelBytes);
    for (int x = gathered_.rect.left; x <= gathered_.rect.right; ++x) {
      const int from = x > firstWindowRight ? std::min(x, valid.right) : valid.contains(x, valid.top) ? x : area.left;
      for (int y = valid.bottom; y <= valid.top; ++y) {
        std::copy_n(group.src.at(from, y), block_.pixelBytes, gathered_.at(x, y));
      }
    }
    block_ = gathered_;
  }

  const ConstBlock& block() const { return block_; }

 private:
  OwnedBlock gathered_;
  ConstBlock block_;
};

}  // namespace

// The 3 x 3 median of a group whose source the engine left in its tiles, where its rows can be read in place: the
// group's columns lie in one column of tiles and have their edges repeated.
bool readsInPlace(const TileGroup& group, const EFFECT_DATA& band, const tagRECT& valid) {
  const tagRECT& area = group.dst.rect;
  const bool holdsArea = valid.left <= area.left && area.right <= valid.right;
  return holdsArea && TileRows::holdsColumnsOf(band.srcImage, area) && WindowColumns::isPlain(area, valid, 1);
}

int pickMedians(const TileGroup& group, const EFFECT_DATA& band, IMGPROGRESS* progress, IMGMAPPARAMS& effect) {
  const auto& params = paramsOf<IMGKRNPARAMS>(effect);
  const int radius = params.radius, planes = effect.planes;
  const tagRECT valid = validPartOf(group.src.rect, band.srcRegion);
  if (!group.src.data) {
    if (radius == 1 && effect.kind == IMG_EFFECT_MEDIAN && readsInPlace(group, band, valid)) {
      TileRows rows(band.srcImage, valid, group.dst.rect);
      return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
        medianOfNine(out, rows[y - 1], rows[y], rows[y + 1], planes);
      });
    }
    const OwnedBlock block = copyOf(band.srcImage, group.src.rect);
    return pickMedians(TileGroup(group.dst, block), band, progress, effect);
  }

  const WindowColumns columns(group, valid, radius);
  const PaddedRows rows(columns.block(), group.dst.rect, radius);
  std::vector<DigitCounts> counts;
  std::optional<SlidingMedian> histograms;
  if (radius > 2) histograms.emplace(rows, group.dst.rect, planes, radius, counts);

  return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
    if (histograms) {
      histograms->nextRow(out);
    } else if (radius == 2) {
      medianOfTwentyFive(out.data(), std::ssize(out), {rows[y - 2], rows[y - 1], rows[y], rows[y + 1], rows[y + 2]},
                         planes);
    } else {
      medianOfNine(out, rows[y - 1], rows[y], rows[y + 1], planes);
    }
    if (effect.kind == IMG_EFFECT_DUST_SCRATCH) undoSmallChanges(out, group.sourceRow(y).data(), params.level - 1);
  });
}

}  // namespace zeb
