// Tiles: their memory, which comes with the first lock and stays until the image goes, and their single colour.

#include <zebplatform/support/block.h>
#include <zebplatform/support/pages.h>

#include <algorithm>
#include <cstring>

#include "platform/raster/image.h"

namespace zeb {
namespace {

void paint(const RIPTILE& tile, const Pixel& color) {
  const int width = tile.rect().width();
  const int pixelBytes = RIPGetNumPlanesFromType(tile.pixelFormat);
  const size_t count = tile.pixelFormat == R_IMG_BW ? rowBytes(width, 1) : width;
  fillPixels(tile.data, count, color.bytes.data(), pixelBytes);
  for (int64_t row = 1; row < tile.rect().height(); ++row) {
    std::memcpy(tile.data + row * tile.bytesPerLine, tile.data, count * pixelBytes);
  }
}

// Asks for all of a buffer's pages at once, which is much quicker than a fault for each.
void prefault([[maybe_unused]] uint8_t* memory, [[maybe_unused]] size_t size) {
#ifdef MADV_POPULATE_WRITE
  adviseWholePages(memory, size, MADV_POPULATE_WRITE);
#endif
}

void provideMemory(RIPTILE& tile) {
  RIPTILESTATE& state = *tile.state;
  if (state.hasMemory) return;
  const std::lock_guard lock(state.allocation);
  if (state.hasMemory) return;
  const size_t size = size_t(tile.bytesPerLine) * tile.rect().height();
  state.memory = std::make_unique_for_overwrite<uint8_t[]>(size);
  tile.data = state.memory.get();
  prefault(tile.data, size);
  paint(tile, state.color);
  state.hasMemory = true;
}

int lockTile(RIPTILE* tile, void (&open)(RIPTILE&)) {
  if (!tile) return 0;
  return guard(0, [&] {
    open(*tile);
    ++tile->state->locks;
    return 1;
  });
}

}  // namespace

void openForWriting(RIPTILE& tile) {
  provideMemory(tile);
  if (tile.state->isOneColor) tile.state->isOneColor = false;
}

void fillTile(RIPTILE& tile, const Pixel& color) {
  RIPTILESTATE& state = *tile.state;
  state.color = color;
  if (!state.hasMemory) return;
  paint(tile, color);
  // Whoever holds a lock, or a pointer into a one-block image, may write behind the colour's back.
  state.isOneColor = state.memory && state.locks == 0;
}

}  // namespace zeb

using namespace zeb;

int RIPGetRIMAGETileWidth(const _RIMAGE*) { return RIP_TILE_SIDE; }
int RIPGetRIMAGETileHeight(const _RIMAGE*) { return RIP_TILE_SIDE; }
int RIPGetNumXTiles(const _RIMAGE* image) { return tilesUnder(image->rect).width(); }
int RIPGetNumYTiles(const _RIMAGE* image) { return tilesUnder(image->rect).height(); }
void* RIPGetRIMAGETileArrayAsVoidPtr(_RIMAGE* image) { return image->tileRows.data(); }

int RIPLockTileForRead(RIPTILE* tile) { return lockTile(tile, provideMemory); }
int RIPLockTile(RIPTILE* tile) { return lockTile(tile, openForWriting); }

int RIPUnlockTile(RIPTILE* tile) {
  if (!tile || tile->state->locks == 0) return 0;
  --tile->state->locks;
  return 1;
}

int RIPIsImageLocked(const _RIMAGE* image) {
  if (!image) return 0;
  return std::ranges::any_of(image->tileStates, [](const RIPTILESTATE& state) { return state.locks > 0; }) ||
         RIPIsImageLocked(image->alpha.get());
}

int RIPGetTileColor(const RIPTILE* tile, CLR_COLORSPEC& color) {
  return tile && tile->state->isOneColor &&
         RIPSetColorSpecFromPixelEx(color, tile->state->color.bytes.data(), tile->pixelFormat);
}

int RIPSetTileColor(RIPTILE* tile, const CLR_COLORSPEC& color) {
  Pixel pixel;
  if (!tile || !RIPGetPixelFromColorSpec(color, tile->pixelFormat, pixel.bytes.data())) return 0;
  fillTile(*tile, pixel);
  return 1;
}
