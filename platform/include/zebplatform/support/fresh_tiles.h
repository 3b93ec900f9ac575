// Tiles given their memory all at once, for writers that set every pixel of them.
#pragma once

#include <zebplatform/support/guard.h>
#include <zebplatform/support/internal.h>
#include <zebplatform/tiles.h>

namespace zeb {

/// The tiles of an image under a rectangle, opened on every processor for writers that set every pixel of it, as
/// `RIPOpenFreshTiles` opens them. Those that were left unpainted and that nobody said were written whole are their
/// colour again when it goes, unless `done()` says that every pixel has been written. Throws if memory runs out.
class FreshTiles {
 public:
  FreshTiles(_RIMAGE* image, const tagRECT& rect) : image_(image), rect_(rect) {
    require(RIPOpenFreshTiles(image, rect));
  }
  ~FreshTiles() { RIPEndFreshTiles(image_, rect_, isDone_); }

  FreshTiles(const FreshTiles&) = delete;
  FreshTiles& operator=(const FreshTiles&) = delete;

  void done() { isDone_ = true; }

 private:
  _RIMAGE* image_;
  tagRECT rect_;
  bool isDone_ = false;
};

}  // namespace zeb
