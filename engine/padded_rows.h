#pragma once

#include <zebplatform/support/block.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "engine/tile_reader.h"

namespace zeb {

/// The rows of a source block with its edge pixels repeated outward, so that a kernel has no edge cases.
/// Nothing is copied where the block is wide enough, as it is everywhere but at the picture's sides.
class PaddedRows {
 public:
  /// Makes the columns of `area`, and `margin` more on each side, readable in every row. `source` is not empty.
  PaddedRows(const ConstBlock& source, const tagRECT& area, int margin);

  /// The pixel of row y in the area's first column. A row beyond the block is the block's nearest.
  const uint8_t* operator[](int y) const { return rows_.at(left_, std::clamp(y, rows_.rect.bottom, rows_.rect.top)); }

 private:
  OwnedBlock copy_;
  ConstBlock rows_;
  int left_;
};

/// A row of samples where it lies, with the pixels that repeating the edges puts just before and just after it: the one
/// before in the last bytes of `before`, the one after in the first bytes of `after`.
struct RowInPlace {
  const uint8_t* samples = nullptr;
  alignas(8) uint8_t before[8] = {};
  alignas(8) uint8_t after[8] = {};
};

/// The same rows, for a kernel that reaches one pixel to each side, read where they lie in a tiled image: a block that
/// spans tiles is not copied together, so that each row goes through the cache once, when the kernel reads it. It keeps
/// the last three rows asked for, so a kernel asks for them from the bottom up.
class TileRows {
 public:
  /// `block` lies inside the tiled `image` and holds the columns of `area`, which lie in one column of tiles.
  TileRows(_RIMAGE* image, const tagRECT& block, const tagRECT& area);

  /// Whether the columns of `area` lie in one column of the tiled `image`'s tiles, as the rows are read.
  static bool holdsColumnsOf(_RIMAGE* image, const tagRECT& area);

  /// Row y of the area. A row beyond the block is the block's nearest.
  const RowInPlace& operator[](int y) {
    y = std::clamp(y, block_.bottom, block_.top);
    Kept& kept = kept_[static_cast<size_t>(y - block_.bottom) % kept_.size()];
    return kept.y == y ? kept.row : read(kept, y);
  }

 private:
  /// The pixels of one column of tiles where they lie. A tile of one colour is read from a row of that colour, since
  /// locking it would give it memory for good.
  class TileColumn {
   public:
    explicit TileColumn(_RIMAGE* image) : image_(image), reader_(image) {}

    /// Pixel (x, y), valid until a pixel of another tile is asked for.
    const uint8_t* at(int x, int y) {
      if (!pixels_.rect.contains(x, y)) moveTo(x, y);
      return pixels_.at(x, y);
    }

    /// Asks memory for pixel (x, y) if it lies in the tile at hand.
    void fetchAhead(int x, int y) const {
      if (pixels_.rect.contains(x, y)) __builtin_prefetch(pixels_.at(x, y));
    }
    /// Asks memory for the pixels from `left` to `right` of row y, if they lie in the tile at hand.
    void fetchAhead(int left, int right, int y) const {
      if (!pixels_.rect.contains(left, y)) return;
      for (const uint8_t* at = pixels_.at(left, y); at <= pixels_.at(right, y); at += 64) __builtin_prefetch(at);
    }

   private:
    void moveTo(int x, int y);

    _RIMAGE* image_;
    TileReader reader_;
    ConstBlock pixels_;
    std::vector<uint8_t> colorRow_;
  };

  struct Kept {
    explicit Kept(_RIMAGE* image) : column(image) {}

    int y = INT_MIN;
    TileColumn column;
    RowInPlace row;
  };

  const RowInPlace& read(Kept& kept, int y);

  tagRECT block_;
  int left_, right_;
  int beforeX_, afterX_;
  int pixelBytes_;
  std::array<Kept, 3> kept_;
  TileColumn before_, after_;
};

}  // namespace zeb
