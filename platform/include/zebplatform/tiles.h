// Tiles, walks over them, and bands. Every image is cut on one grid from its bottom-left corner, a one-block image too.
#pragma once

#include <zebplatform/image.h>

#include <cstdint>

inline constexpr int RIP_TILE_SIDE = 256;

struct RIPTILESTATE;
struct RIPTILEPARSER;  ///< The state of a walk.

/// One tile. Pixel (x, y) lies at `data + (y - bottom) * bytesPerLine + (x - left) * bytes per pixel`.
struct RIPTILE {
  uint8_t* data;  ///< Valid while the tile is locked.
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t bytesPerLine;
  uint32_t pixelFormat;  ///< The image's type.
  RIPTILESTATE* state;   ///< The raster layer's own.

  constexpr tagRECT rect() const { return {left, top, right, bottom}; }
};

ZEB_API int RIPGetRIMAGETileWidth(const _RIMAGE* image);
ZEB_API int RIPGetRIMAGETileHeight(const _RIMAGE* image);
ZEB_API int RIPGetNumXTiles(const _RIMAGE* image);
ZEB_API int RIPGetNumYTiles(const _RIMAGE* image);
/// One pointer per row of tiles, bottom row first, each to that row's `RIPTILE` records from left to right.
ZEB_API void* RIPGetRIMAGETileArrayAsVoidPtr(_RIMAGE* image);

/// Locks make `data` valid, which can fail for lack of memory. They nest, exclude nobody and are safe from several
/// threads. A tile that is one colour stays so under a read lock. Once locked, a tile keeps its memory.
ZEB_API int RIPLockTileForRead(RIPTILE* tile);
ZEB_API int RIPLockTile(RIPTILE* tile);
/// Fails for a tile that is not locked.
ZEB_API int RIPUnlockTile(RIPTILE* tile);
/// Whether any tile of the image, or of its alpha image, is locked.
ZEB_API int RIPIsImageLocked(const _RIMAGE* image);

/// Whether the tile is held as one colour, and then which.
ZEB_API int RIPGetTileColor(const RIPTILE* tile, CLR_COLORSPEC& color);
/// Makes the whole tile one colour.
ZEB_API int RIPSetTileColor(RIPTILE* tile, const CLR_COLORSPEC& color);

/// What a walk locks its tiles for.
enum RIP_WALK_MODE : int {
  RIP_WALK_READ = 1,
  RIP_WALK_WRITE = 3,
  /// Like `RIP_WALK_WRITE`, but a tile that is one colour and that the rectangle covers whole is handed over as it is,
  /// unlocked, for `RIPGetTileColor` and `RIPSetTileColor`.
  RIP_WALK_WRITE_OR_COLOR = 7,
  /// Like `RIP_WALK_WRITE`, for a writer that sets every pixel of a group before it asks for the next: a tile of one
  /// colour that the rectangle covers whole is not painted first, and reads as its colour until the walk moves on
  /// from it. A walk that ends before its group is done leaves that tile its colour, so no pixel ever shows that
  /// neither the colour nor the writer made. It also counts the groups of tiles that `RIPOpenFreshTiles` opened.
  RIP_WALK_OVERWRITE = 11,
};

/// Opens the tiles under `rect` on every processor, for writers that will set every pixel of it. A tile of one colour
/// that `rect` covers whole gets memory that is not painted first, and reads as its colour until all of it has been
/// written, as the groups of walks in `RIP_WALK_OVERWRITE` that move on from them tell, or until `RIPEndFreshTiles`.
/// Answers 0, with every tile as it was, if memory runs out.
ZEB_API int RIPOpenFreshTiles(_RIMAGE* image, const tagRECT& rect);
/// Ends the tiles under `rect` that `RIPOpenFreshTiles` left unpainted and that are not yet written whole: with `done`
/// they hold what was written, otherwise they are their colour again.
ZEB_API void RIPEndFreshTiles(_RIMAGE* image, const tagRECT& rect, int done);

ZEB_API RIPTILEPARSER* RIPCreateTileParser();
ZEB_API void RIPDestroyTileParser(RIPTILEPARSER* parser);
/// Starts a walk over the part of `rect` that lies in the image, left to right and bottom row first. A tile group is
/// the rectangle's share of one tile. Answers the first group's tile, or null. Pass 0 for `flags`.
ZEB_API RIPTILE* RIPInitTileRegion(RIPTILEPARSER* parser, _RIMAGE* image, const tagRECT& rect, int mode, int flags);
/// The next group's tile; null at the end, or when it cannot be locked.
ZEB_API RIPTILE* RIPGetNextTileGroup(RIPTILEPARSER* parser);
ZEB_API int RIPGetNumTilesInRegion(const RIPTILEPARSER* parser);
/// The current group.
ZEB_API tagRECT RIPGetTileGroupBBox(const RIPTILEPARSER* parser);
/// Ends the walk. Answers 0 if it had broken off because a tile could not be locked.
ZEB_API int RIPUninitTileRegion(RIPTILEPARSER* parser);

/// How many bands `rect` can be cut into, at least 1. `hint` receives the direction that shares the work most evenly
/// among `cpuCount` processors, for `RIPGetBand`.
ZEB_API int RIPGetMaxBands(int* hint, int cpuCount, const tagRECT& rect, const _RIMAGE* image);
/// Band `index` of `count`, cut on the tile grid. Together the bands cover `rect` without overlap.
ZEB_API void RIPGetBand(int index, int count, int maxBands, int hint, tagRECT& band, const tagRECT& rect,
                        const _RIMAGE* image);
