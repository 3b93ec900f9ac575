// Reading an image's pixels and alpha in any order.
#pragma once

#include <zebplatform/support/block.h>
#include <zebplatform/support/handles.h>

#include <cstdint>

namespace zeb {

/// The tile that holds a pixel, not locked; null outside the image.
RIPTILE* IMGGetTileAtPixel(_RIMAGE* image, int x, int y);

/// Random access to an image. It keeps the two tiles that it last read locked, and throws when it cannot lock one.
class TileReader {
 public:
  explicit TileReader(_RIMAGE* image) : image_(image) {}

  /// The whole tile that holds pixel (x, y), which lies inside the image. Valid until the next call.
  const ConstBlock& tileAt(int x, int y) {
    if (!pixels_.rect.contains(x, y)) moveTo(x, y);
    return pixels_;
  }

  /// The pixel itself. Valid until the next call.
  const uint8_t* at(int x, int y) { return tileAt(x, y).at(x, y); }

 private:
  void moveTo(int x, int y);

  _RIMAGE* image_;
  Handle<RIPTILE, RIPUnlockTile> lock_;
  ConstBlock pixels_;
  // Reads that cross a tile's border go back and forth between two tiles.
  Handle<RIPTILE, RIPUnlockTile> previousLock_;
  ConstBlock previous_;
};

/// Random access to an image's alpha, in the image's own coordinates. Outside the alpha image it reads 0.
class AlphaReader {
 public:
  explicit AlphaReader(const _RIMAGE* image) : place_(*RIPGetAlphaRectPtr(image)), alpha_(RIPGetAlpha(image)) {}

  uint8_t at(int x, int y) { return place_.contains(x, y) ? *alpha_.at(x - place_.left, y - place_.bottom) : 0; }

 private:
  tagRECT place_;
  TileReader alpha_;
};

/// Fills `out` with an image's alpha at the same place, by the same rule.
void readAlpha(const _RIMAGE* image, const Block& out);

}  // namespace zeb
