// Fresh tiles for writers that set every pixel.
//
// Painting a fresh tile its colour costs about as much as writing it, and a writer that sets every pixel makes that
// paint wasted work. Left unpainted, though, the tile's memory holds whatever it held before, maybe a picture that
// another image gave back, and a reader that looks while the writer is at work must not see that. So such a tile
// keeps its colour for everyone but its writers until they have written all of it.

#include <zebplatform/support/guard.h>

#include <algorithm>

#include "platform/raster/image.h"
#include "platform/raster/shares.h"

using namespace zeb;

namespace {

tagRECT inside(const _RIMAGE* image, const tagRECT& rect) { return RIPIntersectRRect(rect, image->rect); }

void endAll(_RIMAGE* image, const tagRECT& rect, bool done) {
  if (RIPIsRRectEmpty(rect)) return;
  forEachTile(*image, rect, [&](RIPTILE& tile, const tagRECT&) { endFresh(tile, done); });
}

}  // namespace

int RIPOpenFreshTiles(_RIMAGE* image, const tagRECT& rect) {
  if (!image) return 0;
  const tagRECT area = inside(image, rect);
  if (RIPIsRRectEmpty(area)) return 1;
  // Tiles that hold their pixels already need nothing, and are not worth a task.
  bool needsMemory = false;
  forEachTile(*image, area, [&](const RIPTILE& tile, const tagRECT&) { needsMemory |= !tile.state->isInMemory; });
  if (!needsMemory) return 1;
  return guard(0, [&] {
    try {
      forEachTileAtOnce(*image, area, [](RIPTILE& tile, const tagRECT& part, int) { openFresh(tile, part); });
    } catch (...) {
      endAll(image, area, false);
      throw;
    }
    return 1;
  });
}

void RIPEndFreshTiles(_RIMAGE* image, const tagRECT& rect, int done) {
  if (image) endAll(image, inside(image, rect), done != 0);
}
