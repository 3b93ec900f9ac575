#pragma once

#include <cstdint>
#include <vector>

#include "engine/tile_group.h"

namespace zeb {

/// The picture's relief under a tile group: for each pixel, how much brighter it is to the left than to the right, and
/// below than above.
class LIGHTINGBUMPMAP {
 public:
  /// How far around a pixel the source is read.
  static constexpr int kReach = 2;

  /// `bumpSource` is an `IMG_BUMP_SOURCE` other than none.
  LIGHTINGBUMPMAP(const TileGroup& group, const tagRECT& bounds, int bumpSource);

  /// The gradients of row y, from the group's first column on.
  const int16_t* leftward(int y) const { return &leftward_[rowStart(y)]; }
  const int16_t* downward(int y) const { return &downward_[rowStart(y)]; }

 private:
  size_t rowStart(int y) const { return size_t(y - rect_.bottom) * rect_.width(); }

  tagRECT rect_;
  std::vector<int16_t> leftward_, downward_;
};

}  // namespace zeb
