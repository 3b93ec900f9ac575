#pragma once

#include <zebplatform/support/block.h>
#include <zebplatform/support/handles.h>
#include <zebplatform/support/internal.h>

#include <iterator>

namespace zeb {

/// A walk over the tile groups of a rectangle, as a range that is gone through once:
///
///     for (const Block group : TileWalk(image, rect, RIP_WALK_WRITE)) ...
///
/// It throws when a tile cannot be locked, and leaves none locked however the loop ends.
class TileWalk {
 public:
  TileWalk(_RIMAGE* image, const tagRECT& rect, RIP_WALK_MODE mode) : parser_(require(RIPCreateTileParser())) {
    arriveAt(RIPInitTileRegion(parser_.get(), image, rect, mode, 0));
  }

  /// The number of groups.
  int size() const { return RIPGetNumTilesInRegion(parser_.get()); }
  /// The current group's tile.
  RIPTILE* tile() const { return tile_; }

  struct Iterator {
    TileWalk* walk;

    Block operator*() const { return blockOf(*walk->tile_).part(RIPGetTileGroupBBox(walk->parser_.get())); }
    void operator++() const { walk->arriveAt(RIPGetNextTileGroup(walk->parser_.get())); }
    bool operator==(std::default_sentinel_t) const { return walk->tile_ == nullptr; }
  };

  Iterator begin() { return {this}; }
  std::default_sentinel_t end() const { return {}; }

 private:
  void arriveAt(RIPTILE* tile) {
    tile_ = tile;
    if (!tile) require(RIPUninitTileRegion(parser_.get()));
  }

  Handle<RIPTILEPARSER, RIPDestroyTileParser> parser_;
  RIPTILE* tile_ = nullptr;
};

}  // namespace zeb
