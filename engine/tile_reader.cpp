/*
 * Finds, locks and reads tiles so that pixels and alpha can be fetched in any order.
 */
#include "engine/tile_reader.h"

#include <algorithm>
#include <utility>

namespace zeb {

RIPTILE* IMGGetTileAtPixel(_RIMAGE* image, int x, int y) {
  if (!image || !RIPGetImageRect(image).contains(x, y)) return nullptr;
  RIPTILE* const* rows = static_cast<RIPTILE* const*>(RIPGetRIMAGETileArrayAsVoidPtr(image));
  // With tiles of 100 by 100, pixel (250, 130) is in tile row 1, column 2.
  return &rows[y / RIPGetRIMAGETileHeight(image)][x / RIPGetRIMAGETileWidth(image)];
}

void TileReader::moveTo(int x, int y) {
  if (previous_.rect.contains(x, y)) {
    std::swap(lock_, previousLock_);
    std::swap(pixels_, previous_);
    return;
  }
  RIPTILE* tile = IMGGetTileAtPixel(image_, x, y);
  // This comes before either exchange, so a failed lock leaves both kept tiles as they were.
  require(RIPLockTileForRead(tile));
  previousLock_ = std::exchange(lock_, Handle<RIPTILE, RIPUnlockTile>(tile));
  previous_ = std::exchange(pixels_, blockOf(*tile));
}

void readAlpha(const _RIMAGE* image, const Block& out) {
  const tagRECT& place = *RIPGetAlphaRectPtr(image);
  const tagRECT covered = RIPIntersectRRect(out.rect, place);
  // Clearing first gives 0 to whatever the alpha image does not cover.
  if (covered != out.rect) {
    for (int y = out.rect.bottom; y <= out.rect.top; ++y) std::ranges::fill(out.row(y), 0);
  }
  if (!RIPIsRRectEmpty(covered)) readBlock(RIPGetAlpha(image), out.part(covered).moved(-place.left, -place.bottom));
}

}  // namespace zeb
