// Walking a rectangle tile by tile, and cutting it into bands.

#include <zebplatform/support/guard.h>

#include "platform/raster/image.h"

struct RIPTILEPARSER {
  _RIMAGE* image = nullptr;
  tagRECT rect = RIP_EMPTY_RECT;
  tagRECT grid = RIP_EMPTY_RECT;  // The tile columns and rows under `rect`.
  int mode = 0;
  int next = 0;
  tagRECT group = RIP_EMPTY_RECT;
  zeb::Handle<RIPTILE, RIPUnlockTile> lockedTile;
  bool isUnpainted = false;  // Whether the group's tile is fresh memory that writers fill before it shows.
  bool hasFailed = false;
};

namespace zeb {
namespace {

enum BandDirection { kRows, kColumns };

tagRECT gridOf(const tagRECT& rect, const _RIMAGE& image) {
  const tagRECT inside = RIPIntersectRRect(rect, image.rect);
  return RIPIsRRectEmpty(inside) ? RIP_EMPTY_RECT : tilesUnder(inside);
}

// The pixels, from `first` to `last`, of share `index` when the tiles `firstTile` on are dealt out to `count` bands.
std::pair<int, int> shareOf(int index, int count, int firstTile, int tiles, int first, int last) {
  const auto start = [&](int64_t i) { return static_cast<int>(firstTile + i * tiles / count) * RIP_TILE_SIDE; };
  return {std::max(first, start(index)), std::min(last, start(index + 1) - 1)};
}

// A group that the walk leaves before its writer asked for the next may not have been set whole. If the group is its
// whole tile, nobody else writes there, and the tile is its colour again; otherwise whoever opened the tile for all its
// writers ends it.
void abandonGroup(RIPTILEPARSER& parser) {
  RIPTILE* tile = parser.lockedTile.get();
  if (tile && parser.isUnpainted && parser.group == tile->rect()) endFresh(*tile, false);
  parser.isUnpainted = false;
}

bool lockGroup(RIPTILEPARSER& parser, RIPTILE& tile) {
  if (parser.mode == RIP_WALK_READ) return RIPLockTileForRead(&tile);
  if (parser.mode != RIP_WALK_OVERWRITE) return RIPLockTile(&tile);
  return guard(false, [&] {
    parser.isUnpainted = openFresh(tile, parser.group);
    ++tile.state->locks;
    return true;
  });
}

}  // namespace
}  // namespace zeb

using namespace zeb;

RIPTILEPARSER* RIPCreateTileParser() { return new (std::nothrow) RIPTILEPARSER; }

void RIPDestroyTileParser(RIPTILEPARSER* parser) {
  if (parser) abandonGroup(*parser);
  delete parser;
}

RIPTILE* RIPInitTileRegion(RIPTILEPARSER* parser, _RIMAGE* image, const tagRECT& rect, int mode, int) {
  abandonGroup(*parser);
  *parser = {};
  if (!image) return nullptr;
  parser->image = image;
  parser->rect = rect;
  parser->grid = gridOf(rect, *image);
  parser->mode = mode;
  return RIPGetNextTileGroup(parser);
}

RIPTILE* RIPGetNextTileGroup(RIPTILEPARSER* parser) {
  // The writer is done with the group it had.
  if (RIPTILE* done = parser->lockedTile.get(); done && parser->isUnpainted) wroteFresh(*done, parser->group);
  parser->isUnpainted = false;
  parser->lockedTile.reset();
  if (parser->hasFailed || parser->next >= RIPGetNumTilesInRegion(parser)) return nullptr;

  const tagRECT& grid = parser->grid;
  const int index = parser->next++;
  RIPTILE* tile = &parser->image->tileRows[grid.bottom + index / grid.width()][grid.left + index % grid.width()];
  parser->group = RIPIntersectRRect(tile->rect(), parser->rect);
  if (parser->mode == RIP_WALK_WRITE_OR_COLOR && tile->state->isOneColor && parser->group == tile->rect()) return tile;

  parser->hasFailed = !lockGroup(*parser, *tile);
  if (!parser->hasFailed) parser->lockedTile.reset(tile);
  return parser->lockedTile.get();
}

int RIPGetNumTilesInRegion(const RIPTILEPARSER* parser) { return parser->grid.width() * parser->grid.height(); }
tagRECT RIPGetTileGroupBBox(const RIPTILEPARSER* parser) { return parser->group; }

int RIPUninitTileRegion(RIPTILEPARSER* parser) {
  abandonGroup(*parser);
  const bool hasFailed = parser->hasFailed;
  *parser = {};
  return !hasFailed;
}

int RIPGetMaxBands(int* hint, int cpuCount, const tagRECT& rect, const _RIMAGE* image) {
  const tagRECT grid = gridOf(rect, *image);
  const int64_t cpus = std::max(cpuCount, 1);
  const auto largestBand = [&](int across, int along) { return (across + cpus - 1) / cpus * along; };
  const bool byColumns = largestBand(grid.width(), grid.height()) < largestBand(grid.height(), grid.width());
  *hint = byColumns ? kColumns : kRows;
  return std::max(1, byColumns ? grid.width() : grid.height());
}

void RIPGetBand(int index, int count, int maxBands, int hint, tagRECT& band, const tagRECT& rect,
                const _RIMAGE* image) {
  const tagRECT grid = gridOf(rect, *image);
  band = rect;
  if (count < 2) return;
  if (hint == kColumns) {
    std::tie(band.left, band.right) = shareOf(index, count, grid.left, maxBands, band.left, band.right);
  } else {
    std::tie(band.bottom, band.top) = shareOf(index, count, grid.bottom, maxBands, band.bottom, band.top);
  }
}
