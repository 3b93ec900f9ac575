// What an image is made of.
#pragma once

#include <zebplatform/raster.h>
#include <zebplatform/support/handles.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace zeb {

/// The bytes of one pixel of any type. For the one-bit type, a byte of eight equal bits.
struct alignas(uint16_t) Pixel {
  std::array<uint8_t, 6> bytes{};
};

}  // namespace zeb

struct RIPTILESTATE {
  /// While set, `color` is the truth about every pixel, whether or not there is memory that says the same.
  std::atomic<bool> isOneColor{true};
  zeb::Pixel color;

  /// Set while the pixels are in memory. A tile of one colour that has memory of its own paints it only when it is
  /// next locked, as it may be overwritten whole first, or never be locked.
  std::atomic<bool> isInMemory{false};
  std::mutex allocation;
  std::unique_ptr<uint8_t[]> memory;  ///< Stays null in a one-block image.

  std::atomic<int> locks{0};

  /// While above 0, a writer that sets every pixel of the tile is filling memory that it did not paint first, and
  /// `color` stays the truth for everyone else until this many pixels more are written.
  std::atomic<int64_t> unwrittenPixels{0};
};

struct _RIMAGE {
  _RIMAGE(R_IMG_ENUM imageType, int width, int height, int layout, const zeb::Pixel& fill);
  ~_RIMAGE();

  RIPTILE& tileAt(int x, int y) const { return tileRows[y / RIP_TILE_SIDE][x / RIP_TILE_SIDE]; }

  const R_IMG_ENUM type;
  const tagRECT rect;
  const int bitsPerPixel;
  int hRes = 0;
  int vRes = 0;

  std::unique_ptr<uint8_t[]> block;  ///< The pixels of a one-block image.
  std::vector<RIPTILESTATE> tileStates;
  std::vector<RIPTILE> tiles;
  std::vector<RIPTILE*> tileRows;

  __RPALETTE* palette = nullptr;
  bool ownsPalette = false;

  zeb::ImageHandle alpha;
  tagRECT alphaRect = RIP_EMPTY_RECT;
};

namespace zeb {

/// The bytes that `width` pixels take, without padding.
constexpr int rowBytes(int width, int bitsPerPixel) {
  return static_cast<int>((int64_t{width} * bitsPerPixel + 7) / 8);
}

/// The tile columns and rows that a rectangle inside an image touches.
constexpr tagRECT tilesUnder(const tagRECT& r) {
  return {r.left / RIP_TILE_SIDE, r.top / RIP_TILE_SIDE, r.right / RIP_TILE_SIDE, r.bottom / RIP_TILE_SIDE};
}

/// Calls `work(tile, part)` for each tile under `rect`, which lies inside the image, with the rectangle's share of it.
template <class Work>
void forEachTile(const _RIMAGE& image, const tagRECT& rect, Work&& work) {
  const tagRECT grid = tilesUnder(rect);
  for (int row = grid.bottom; row <= grid.top; ++row) {
    for (int column = grid.left; column <= grid.right; ++column) {
      RIPTILE& tile = image.tileRows[row][column];
      work(tile, RIPIntersectRRect(tile.rect(), rect));
    }
  }
}

/// Makes `tile.data` valid for writing. Memory stays with its tile, so the layer's own code needs no lock.
void openForWriting(RIPTILE& tile);

/// The same for a writer that sets `part` of the tile at once, before anything can fail or look: where that is the
/// whole tile, the memory is not painted its colour first.
void openWithoutPaintIfWhole(RIPTILE& tile, const tagRECT& part);

/// Opens a tile for writers that will set every pixel of `part`. A tile whose memory does not hold its pixels yet, and
/// that `part` covers whole, is left unpainted and reads as its colour until `wroteFresh` has counted all of it, or
/// `endFresh` ends it; any other is opened for writing. Answers whether the tile is so, also if it was before.
bool openFresh(RIPTILE& tile, const tagRECT& part);

/// Counts `part` of a tile that `openFresh` left unpainted as written. Once all of it is, it holds what was written.
void wroteFresh(RIPTILE& tile, const tagRECT& part);

/// Ends a tile that `openFresh` left unpainted and that is not yet written whole: with `done` it holds what was
/// written, otherwise it is its colour again. Any other tile is left as it is.
void endFresh(RIPTILE& tile, bool done);

/// Takes a tile's memory, which may be kept for a fresh tile.
void releaseMemory(RIPTILE& tile);

/// Makes a tile one colour.
void fillTile(RIPTILE& tile, const Pixel& color);

/// Copy `rect`, which lies inside the image, out of it and into it.
void readPixels(const _RIMAGE& image, const tagRECT& rect, uint8_t* out, int stride);
void writePixels(_RIMAGE& image, const tagRECT& rect, const uint8_t* in, int stride);

}  // namespace zeb
