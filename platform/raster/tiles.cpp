// Tiles: their memory, which comes with the first lock and stays until the image goes, and their single colour.
//
// Memory fresh from the system costs a fault and a zeroing for each of its pages, and handing it back costs about as
// much again; many processors at it at once also queue for the system's locks. A run that makes images on its way, as
// remove moire does, spent a fifth of its time there on eight processors. So the memory of whole tiles that go is kept,
// up to a bound, for the next fresh tiles of the same size. It is painted like any other, so no byte depends on it.
// While it is kept, the address sanitizer sees it as freed.

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(memory, size) static_cast<void>(0)
#define ASAN_UNPOISON_MEMORY_REGION(memory, size) static_cast<void>(0)
#endif
#include <zebplatform/support/block.h>
#include <zebplatform/support/guard.h>
#include <zebplatform/support/pages.h>
#include <zebplatform/support/process_wide.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

size_t memorySize(const RIPTILE& tile) { return size_t(tile.bytesPerLine) * tile.rect().height(); }

// The process's own, through `processWide`.
class SpareMemory {
 public:
  // Null when none of that size is kept.
  std::unique_ptr<uint8_t[]> take(size_t size) {
    const std::lock_guard lock(mutex_);
    const auto kept = std::ranges::find(kept_, size, &Kept::size);
    if (kept == kept_.end() || kept->memory.empty()) return nullptr;
    std::unique_ptr<uint8_t[]> memory = std::move(kept->memory.back());
    kept->memory.pop_back();
    bytes_ -= size;
    ASAN_UNPOISON_MEMORY_REGION(memory.get(), size);
    return memory;
  }

  // Frees what it does not keep, outside the lock, since that may take the system a while.
  void give(std::unique_ptr<uint8_t[]> memory, size_t size) noexcept {
    guard(0, [&] {
      const std::lock_guard lock(mutex_);
      if (bytes_ + size > kMostBytes) return 0;
      auto kept = std::ranges::find(kept_, size, &Kept::size);
      if (kept == kept_.end()) {
        // Room for as many as the bound allows, so that keeping one never has to grow the list.
        Kept more{size, {}};
        more.memory.reserve(kMostBytes / size);
        kept = kept_.insert(kept_.end(), std::move(more));
      }
      ASAN_POISON_MEMORY_REGION(memory.get(), size);
      kept->memory.push_back(std::move(memory));
      bytes_ += size;
      return 0;
    });
  }

 private:
  static constexpr size_t kMostBytes = size_t{64} << 20;

  struct Kept {
    size_t size;
    std::vector<std::unique_ptr<uint8_t[]>> memory;
  };

  std::mutex mutex_;
  std::vector<Kept> kept_;  // One for each size.
  size_t bytes_ = 0;
};

bool isWhole(const RIPTILE& tile) {
  return tile.rect().width() == RIP_TILE_SIDE && tile.rect().height() == RIP_TILE_SIDE;
}

// What a tile's memory is given for.
enum class Use {
  kPixels,       // To hold its pixels: it is painted.
  kOverwrite,    // To be overwritten whole at once: it is left unpainted.
  kFreshWrites,  // To be overwritten whole while the tile still reads as its colour.
};

size_t pixelCount(const tagRECT& rect) { return size_t(rect.width()) * rect.height(); }

// Gives the tile memory that holds its pixels, or that is about to be overwritten whole. Answers whether it left the
// memory unpainted for that.
bool provideMemory(RIPTILE& tile, Use use) {
  RIPTILESTATE& state = *tile.state;
  if (state.isInMemory) return false;
  const std::lock_guard lock(state.allocation);
  if (state.isInMemory) return false;
  if (!state.memory) {
    const size_t size = memorySize(tile);
    state.memory = isWhole(tile) ? processWide<SpareMemory>().take(size) : nullptr;
    if (!state.memory) {
      state.memory = std::make_unique_for_overwrite<uint8_t[]>(size);
      prefault(state.memory.get(), size);
    }
    tile.data = state.memory.get();
  }
  if (use == Use::kPixels) paint(tile, state.color);
  // Set before the memory is said to hold the pixels, so that no other writer takes the colour away meanwhile.
  if (use == Use::kFreshWrites) state.unwrittenPixels = static_cast<int64_t>(pixelCount(tile.rect()));
  state.isInMemory = true;
  return use != Use::kPixels;
}

void openForReading(RIPTILE& tile) { provideMemory(tile, Use::kPixels); }

int lockTile(RIPTILE* tile, void (&open)(RIPTILE&)) {
  if (!tile) return 0;
  return guard(0, [&] {
    open(*tile);
    ++tile->state->locks;
    return 1;
  });
}

// A tile whose fresh memory is being filled keeps its colour until it is full.
void makeWritable(RIPTILE& tile, Use use) {
  provideMemory(tile, use);
  RIPTILESTATE& state = *tile.state;
  if (state.isOneColor && state.unwrittenPixels == 0) state.isOneColor = false;
}

bool isFresh(const RIPTILE& tile) { return tile.state->unwrittenPixels > 0; }

}  // namespace

void openForWriting(RIPTILE& tile) { makeWritable(tile, Use::kPixels); }

void openWithoutPaintIfWhole(RIPTILE& tile, const tagRECT& part) {
  makeWritable(tile, part == tile.rect() ? Use::kOverwrite : Use::kPixels);
}

bool openFresh(RIPTILE& tile, const tagRECT& part) {
  if (isFresh(tile)) return true;
  if (part == tile.rect() && provideMemory(tile, Use::kFreshWrites)) return true;
  openForWriting(tile);
  return false;
}

void wroteFresh(RIPTILE& tile, const tagRECT& part) {
  RIPTILESTATE& state = *tile.state;
  const auto count = static_cast<int64_t>(pixelCount(part));
  if (isFresh(tile) && state.unwrittenPixels.fetch_sub(count) == count) state.isOneColor = false;
}

void endFresh(RIPTILE& tile, bool done) {
  if (!isFresh(tile)) return;
  RIPTILESTATE& state = *tile.state;
  // Left so, the memory is painted when the tile is next opened.
  if (done) {
    state.isOneColor = false;
  } else {
    state.isInMemory = false;
  }
  state.unwrittenPixels = 0;
}

void releaseMemory(RIPTILE& tile) {
  std::unique_ptr<uint8_t[]> memory = std::move(tile.state->memory);
  if (memory && isWhole(tile)) processWide<SpareMemory>().give(std::move(memory), memorySize(tile));
}

void fillTile(RIPTILE& tile, const Pixel& color) {
  RIPTILESTATE& state = *tile.state;
  state.color = color;
  state.unwrittenPixels = 0;
  // Whoever holds a lock, or a pointer into a one-block image, may write behind the colour's back, so that memory is
  // painted now.
  if (state.isInMemory && (!state.memory || state.locks > 0)) {
    paint(tile, color);
    state.isOneColor = false;
    return;
  }
  state.isInMemory = false;
  state.isOneColor = true;
}

}  // namespace zeb

using namespace zeb;

int RIPGetRIMAGETileWidth(const _RIMAGE*) { return RIP_TILE_SIDE; }
int RIPGetRIMAGETileHeight(const _RIMAGE*) { return RIP_TILE_SIDE; }
int RIPGetNumXTiles(const _RIMAGE* image) { return tilesUnder(image->rect).width(); }
int RIPGetNumYTiles(const _RIMAGE* image) { return tilesUnder(image->rect).height(); }
void* RIPGetRIMAGETileArrayAsVoidPtr(_RIMAGE* image) { return image->tileRows.data(); }

int RIPLockTileForRead(RIPTILE* tile) { return lockTile(tile, openForReading); }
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
