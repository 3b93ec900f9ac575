// Blocks of pixels out of an image and into it.

#include <zebplatform/support/block.h>
#include <zebplatform/support/guard.h>

#include <cstring>
#include <optional>

#include "platform/raster/bits.h"
#include "platform/raster/image.h"
#include "platform/raster/shares.h"

namespace zeb {
namespace {

// Parts of tiles up to this many bytes wide are copied byte by byte.
constexpr int kNarrowPart = 16;

// Copies `count` pixels from column `fromX` of one row to column `toX` of another.
void copyPixels(uint8_t* to, int toX, const uint8_t* from, int fromX, int count, int bitsPerPixel) {
  const bool onByteBorders = bitsPerPixel > 1 || (toX % 8 == 0 && fromX % 8 == 0);
  const int asBytes = !onByteBorders ? 0 : bitsPerPixel > 1 ? count : count / 8 * 8;
  std::memcpy(to + rowBytes(toX, bitsPerPixel), from + rowBytes(fromX, bitsPerPixel), rowBytes(asBytes, bitsPerPixel));
  for (int i = asBytes; i < count; ++i) setBit(to, toX + i, bitAt(from, fromX + i));
}

// Copies a part of a tile that is a few bytes wide, as a neighbourhood's margin is. Its rows lie in lines of memory of
// their own, which are all asked for before the first is read: one after another, each row would wait for its line.
// A call of the library's copy for each few bytes would cost more than the bytes themselves.
void copyNarrowPart(uint8_t* to, int stride, const uint8_t* from, int bytesPerLine, int rows, int bytes) {
  for (int y = 0; y < rows; ++y) __builtin_prefetch(from + int64_t{y} * bytesPerLine);
  for (int y = 0; y < rows; ++y, from += bytesPerLine, to += stride) {
    for (int i = 0; i < bytes; ++i) to[i] = from[i];
  }
}

std::optional<tagRECT> blockInside(const _RIMAGE* image, int x, int y, int width, int height) {
  if (!image || width < 1 || height < 1 || !image->rect.contains(x, y)) return std::nullopt;
  if (!image->rect.contains(int64_t{x} + width - 1, int64_t{y} + height - 1)) return std::nullopt;
  return tagRECT::at(x, y, width, height);
}

}  // namespace

void readPixels(const _RIMAGE& image, const tagRECT& rect, uint8_t* out, int stride) {
  forEachTile(image, rect, [&](const RIPTILE& tile, const tagRECT& part) {
    const bool isOneColor = tile.state->isOneColor;
    const int bytes = rowBytes(part.width(), image.bitsPerPixel);
    if (!isOneColor && image.bitsPerPixel % 8 == 0 && bytes <= kNarrowPart) {
      copyNarrowPart(
          out + int64_t{part.bottom - rect.bottom} * stride + rowBytes(part.left - rect.left, image.bitsPerPixel),
          stride,
          tile.data + int64_t{part.bottom - tile.bottom} * tile.bytesPerLine +
              rowBytes(part.left - tile.left, image.bitsPerPixel),
          tile.bytesPerLine, part.height(), bytes);
      return;
    }
    // A tile of one colour may have no memory: all its rows are read from one that is made here.
    uint8_t colorRow[RIP_TILE_SIDE * sizeof(Pixel)];
    if (isOneColor) fillPixels(colorRow, tile.rect().width(), tile.state->color.bytes.data(), pixelBytesOf(&image));
    for (int y = part.bottom; y <= part.top; ++y) {
      const uint8_t* from = isOneColor ? colorRow : tile.data + int64_t{y - tile.bottom} * tile.bytesPerLine;
      copyPixels(out + int64_t{y - rect.bottom} * stride, part.left - rect.left, from, part.left - tile.left,
                 part.width(), image.bitsPerPixel);
    }
  });
}

void writePixels(_RIMAGE& image, const tagRECT& rect, const uint8_t* in, int stride) {
  forEachTile(image, rect, [&](RIPTILE& tile, const tagRECT& part) {
    openWithoutPaintIfWhole(tile, part);
    for (int y = part.bottom; y <= part.top; ++y) {
      copyPixels(tile.data + int64_t{y - tile.bottom} * tile.bytesPerLine, part.left - tile.left,
                 in + int64_t{y - rect.bottom} * stride, part.left - rect.left, part.width(), image.bitsPerPixel);
    }
  });
}

}  // namespace zeb

using namespace zeb;

int RIPGetImageData(const _RIMAGE* image, int x, int y, int width, int height, void* buffer) {
  if (!blockInside(image, x, y, width, height)) return 0;
  const auto stride = static_cast<int>(paddedStride(rowBytes(width, image->bitsPerPixel)));
  return RIPGetImageDataEx(image, x, y, width, height, stride, buffer);
}

int RIPGetImageDataEx(const _RIMAGE* image, int x, int y, int width, int height, int stride, void* buffer) {
  const std::optional<tagRECT> rect = blockInside(image, x, y, width, height);
  if (!rect || !buffer) return 0;
  readPixels(*image, *rect, static_cast<uint8_t*>(buffer), stride);
  return 1;
}

int RIPSetImageData(_RIMAGE* image, int x, int y, int width, int height, int stride, const void* data, int) {
  const std::optional<tagRECT> rect = blockInside(image, x, y, width, height);
  if (!rect || !data) return 0;
  return guard(0, [&] {
    writePixels(*image, *rect, static_cast<const uint8_t*>(data), stride);
    return 1;
  });
}

uint8_t* RIPGetImageDataPtr(_RIMAGE* image, int x, int y) {
  if (!image || !image->block || !image->rect.contains(x, y)) return nullptr;
  return &image->block[size_t(y) * RIPGetBytesPerLine(image) + size_t(x) * image->bitsPerPixel / 8];
}

int RIPMemsetData(_RIMAGE* image, uint8_t value) {
  if (!image) return 0;
  Pixel fill;
  fill.bytes.fill(value);
  return guard(0, [&] {
    forEachShare(0, static_cast<int>(std::ssize(image->tiles)) - 1, 1, [&](int first, int last) {
      for (int i = first; i <= last; ++i) fillTile(image->tiles[i], fill);
    });
    return 1;
  });
}
