#pragma once

#include <zebplatform/support/block.h>

#include <algorithm>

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

}  // namespace zeb
