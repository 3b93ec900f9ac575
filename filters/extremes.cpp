// Maximum and minimum. The extreme of a square is that of its columns' extremes, and counting a sample twice does no
// harm, which both halves make use of.
//
// Upward, the rows are taken in batches of a window's height (van Herk's method). Every window is the upper end of one
// batch and the lower end of the next, so three comparisons a sample do at any radius. Sideways that would not
// vectorise; there each pass joins three overlapping stretches into one up to three times as long.
//
// A tiled source is read where it lies: the upward pass takes each row of a group's block in pieces from the tiles
// that it crosses, which spares copying the whole block first, through memory once more.

#include <zebplatform/support/handles.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "arithmetic/median.h"
#include "engine/padded_rows.h"
#include "engine/tile_group.h"
#include "engine/tile_reader.h"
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

// A row of a block's samples in up to three pieces that follow one another, each from where it lies in memory.
constexpr size_t kMostPieces = 3;

struct Pieces {
  std::array<const uint8_t*, kMostPieces> at{};
};

// Where the pieces of each row of a block begin in a row with its margins, and how many samples they hold; the pixels
// before and after them, if any, repeat the pixel at their end.
struct Layout {
  std::array<int, kMostPieces> first{}, count{};
  int before = 0, after = 0;

  // A row that lies in one piece of memory.
  Pieces of(const uint8_t* row) const { return {{row + first[0], row + first[1], row + first[2]}}; }
};

// Picks between two rows, piece by piece, into a row of one piece.
template <Pick pick>
void pickPieces(uint8_t* out, const Layout& layout, const Pieces& a, const Pieces& b) {
  for (size_t piece = 0; piece < layout.count.size(); ++piece) {
    if (layout.count[piece] > 0) {
      pickRow<pick>(out + layout.first[piece], layout.count[piece], a.at[piece], b.at[piece], b.at[piece]);
    }
  }
}

// A block's rows with their edges repeated, each from the area's first column less the margin, in one piece.
class RowsOfBlock {
 public:
  RowsOfBlock(const ConstBlock& block, const tagRECT& area, int margin)
      : rows_(block, area, margin),
        back_(margin * block.pixelBytes),
        layout_{{}, {(area.width() + 2 * margin) * block.pixelBytes}} {}

  const Layout& layout() const { return layout_; }
  Pieces operator[](int y) const { return layout_.of(rows_[y] - back_); }

 private:
  PaddedRows rows_;
  int back_;
  Layout layout_;
};

// The same rows of a block that lies in a tiled image, read where they lie: a piece for each column of tiles, which
// stay locked. A group's block meets three rows and columns of tiles at most. The columns beyond the block are left to
// be repeated. A tile of one colour has no pixels to read, and locking it would give it memory for good.
class RowsFromTiles {
 public:
  static constexpr size_t kMostTileRows = 3;

  static bool canRead(_RIMAGE* image, const tagRECT& block) {
    size_t rows = 0;
    for (int y = block.bottom; y <= block.top; y = IMGGetTileAtPixel(image, block.left, y)->top + 1, ++rows) {
      size_t pieces = 0;
      for (int x = block.left; x <= block.right; ++pieces) {
        const RIPTILE* tile = IMGGetTileAtPixel(image, x, y);
        if (CLR_COLORSPEC color; rows == kMostTileRows || pieces == kMostPieces || RIPGetTileColor(tile, color)) {
          return false;
        }
        x = tile->right + 1;
      }
    }
    return true;
  }

  RowsFromTiles(_RIMAGE* image, const tagRECT& block, const tagRECT& area, int margin) : block_(block) {
    // Room for every tile first, so that a tile once locked is held whatever fails.
    tileRows_.reserve(kMostTileRows);
    locks_.reserve(kMostTileRows * kMostPieces);
    const int pixelBytes = pixelBytesOf(image), left = area.left - margin;
    layout_.before = block.left - left;
    layout_.after = area.right + margin - block.right;
    for (int y = block.bottom; y <= block.top; y = tileRows_.back().rect.top + 1) {
      TileRow& row = tileRows_.emplace_back();
      size_t piece = 0;
      for (int x = block.left; x <= block.right; x = row.rect.right + 1, ++piece) {
        RIPTILE* tile = IMGGetTileAtPixel(image, x, y);
        require(RIPLockTileForRead(tile));
        locks_.emplace_back(tile);
        const ConstBlock pixels = blockOf(*tile);
        row.rect = pixels.rect;
        row.strides[piece] = pixels.stride;
        row.bottom.at[piece] = pixels.at(x, row.rect.bottom);
        if (tileRows_.size() == 1) {
          const int right = std::min(block.right, row.rect.right);
          layout_.first[piece] = (x - left) * pixelBytes;
          layout_.count[piece] = (right - x + 1) * pixelBytes;
        }
      }
    }
  }

  const Layout& layout() const { return layout_; }

  // Row y; beyond the block, its nearest.
  Pieces operator[](int y) const {
    y = std::clamp(y, block_.bottom, block_.top);
    const TileRow& row = *std::ranges::find_if(tileRows_, [&](const TileRow& tiles) { return y <= tiles.rect.top; });
    const std::ptrdiff_t up = y - row.rect.bottom;
    Pieces pieces;
    for (size_t piece = 0; piece < pieces.at.size(); ++piece) {
      pieces.at[piece] = row.bottom.at[piece] + up * row.strides[piece];
    }
    return pieces;
  }

 private:
  // A row of tiles, which share their rows: the bottom row of each piece, and the distance of its rows.
  struct TileRow {
    tagRECT rect;
    Pieces bottom;
    std::array<std::ptrdiff_t, kMostPieces> strides{};
  };

  tagRECT block_;
  Layout layout_;
  std::vector<TileRow> tileRows_;
  std::vector<Handle<RIPTILE, RIPUnlockTile>> locks_;
};

// The extremes of a group's windows, row after row from the bottom.
template <Pick pick, class Rows>
class RunningExtremes {
 public:
  RunningExtremes(Rows& rows, const tagRECT& area, int radius, int planes)
      : rows_(rows),
        radius_(radius),
        side_(2 * radius + 1),
        planes_(planes),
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
  Pieces sourceRow(int y) const { return rows_[y]; }
  Pieces scratchPieces(int index) { return rows_.layout().of(scratchRow(index)); }
  uint8_t* scratchRow(int index) {
    const size_t toAligned = -reinterpret_cast<uintptr_t>(scratch_.data()) % kChunk;
    return &scratch_[toAligned + index * stride_];
  }

  void pickColumns(int y, uint8_t* out) {
    const int place = (y - bottom_) % side_;
    fetchAhead(sourceRow(y + radius_ + side_));
    if (place == 0) startBatch(y - radius_);
    const Pieces entering = sourceRow(y + radius_);
    // The batch's top row is in all of its windows, so it can stand for a lower end that is still empty.
    const Pieces before = place == 0 ? entering : rows_.layout().of(lowerEnd_[0]);
    pickPieces<pick>(lowerEnd_[1], rows_.layout(), before, entering);
    std::swap(lowerEnd_[0], lowerEnd_[1]);
    pickRow<pick>(out, count_, scratchRow(place), lowerEnd_[0], lowerEnd_[0]);
    // A column repeated from the edge has the edge's extreme.
    const Layout& layout = rows_.layout();
    const std::ptrdiff_t afterAt = count_ - std::ptrdiff_t{layout.after} * planes_;
    fillPixels(out, layout.before, out + std::ptrdiff_t{layout.before} * planes_, planes_);
    fillPixels(out + afterAt, layout.after, out + afterAt - planes_, planes_);
  }

  // The next batch's rows are read from its top down, which the processor does not foresee; one of them is asked of
  // memory for each row.
  void fetchAhead(const Pieces& row) const {
    const Layout& layout = rows_.layout();
    for (size_t piece = 0; piece < layout.count.size(); ++piece) {
      for (int i = 0; i < layout.count[piece]; i += kChunk) __builtin_prefetch(row.at[piece] + i);
    }
  }

  // Scratch row i becomes the extreme of the batch from its row i upward.
  void startBatch(int bottom) {
    Pieces above = sourceRow(bottom + side_ - 1);
    for (int i = side_ - 1; i >= 0; above = scratchPieces(i--)) {
      pickPieces<pick>(scratchRow(i), rows_.layout(), sourceRow(bottom + i), above);
    }
  }

  Rows& rows_;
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

// Writing a row of the destination first reads it from memory; asking for it some rows ahead hides the wait.
constexpr int kRowsAhead = 16;

void fetchForWriting(const Block& block, int y) {
  const std::span<uint8_t> row = block.row(y);
  for (size_t i = 0; i < row.size(); i += kChunk) __builtin_prefetch(&row[i], 1);
}

void restoreChroma(std::span<uint8_t> lab, std::span<const uint8_t> source) {
  for (size_t i = 0; i < lab.size(); i += 3) std::copy_n(&source[i + 1], 2, &lab[i + 1]);
}

template <Pick pick>
int filterGroup(const TileGroup& group, const EFFECT_DATA& band, const IMGMAPPARAMS& effect, IMGPROGRESS* progress) {
  const auto& params = paramsOf<IMGKRNPARAMS>(effect);
  const int weight = weightOfPercent(params.level);
  const tagRECT& area = group.dst.rect;
  const tagRECT valid = validPartOf(group.src.rect, band.srcRegion);
  if (!group.src.data) {
    // A blend and Lab's chroma want the pixel's own samples, which the block's rows need not hold.
    const bool ownSamplesNeeded = weight < kFullWeight || effect.imageType == R_IMG_LAB;
    if (!ownSamplesNeeded && RowsFromTiles::canRead(band.srcImage, valid)) {
      const RowsFromTiles rows(band.srcImage, valid, area, params.radius);
      RunningExtremes<pick, const RowsFromTiles> extremes(rows, area, params.radius, group.dst.pixelBytes);
      return forEachRow(group, progress, [&](int y, std::span<uint8_t> out) {
        fetchForWriting(group.dst, std::min(y + kRowsAhead, area.top));
        extremes.computeRow(y, out);
      });
    }
    const OwnedBlock block = copyOf(band.srcImage, group.src.rect);
    return filterGroup<pick>(TileGroup(group.dst, block), band, effect, progress);
  }
  const RowsOfBlock rows(group.src.part(valid), area, params.radius);
  RunningExtremes<pick, const RowsOfBlock> extremes(rows, area, params.radius, group.dst.pixelBytes);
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
  return (takesHigher ? filterGroup<higher> : filterGroup<lower>)(group, band, effect, progress);
}

}  // namespace zeb
