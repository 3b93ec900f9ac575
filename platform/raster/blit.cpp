// Copying, inverting, masking and mirroring blocks.

#include <zebplatform/support/block.h>
#include <zebplatform/support/fresh_tiles.h>
#include <zebplatform/support/pixels.h>
#include <zebplatform/support/vector_paths.h>

#include <algorithm>
#include <cstring>

#include "platform/raster/bits.h"
#include "platform/raster/shares.h"
#include "platform/raster/transfer.h"

namespace zeb {
namespace {

// Flipping every bit is full scale minus the sample, whatever its width.
ZEB_HOT_LOOP void invertBytes(uint8_t* out, const uint8_t* in, size_t count) {
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(~in[i]);
}

// Only the inverting form may get the same row as `in` and `out`, since memcpy needs separate
// ones. transfer() keeps to this by returning early when an image is copied onto itself in place.
void transferBytes(uint8_t* out, const uint8_t* in, size_t count, bool invert) {
  invert ? invertBytes(out, in, count) : static_cast<void>(std::memcpy(out, in, count));
}

// Fills `part` of a destination tile from `from`, the same size in one source tile.
void transferPiece(RIPTILE& dst, const tagRECT& part, const RIPTILE& src, const tagRECT& from, bool invert) {
  // A tile of one colour is handled by its colour alone: the colour is inverted once, not for each
  // pixel, and the source's pixel data is not touched.
  if (src.state->isOneColor) {
    Pixel color;
    transferBytes(color.bytes.data(), src.state->color.bytes.data(), sizeof color, invert);
    if (part == dst.rect()) return fillTile(dst, color);
    openForWriting(dst);
    const Block out = blockOf(dst).part(part);
    for (int y = part.bottom; y <= part.top; ++y) {
      fillPixels(out.row(y).data(), part.width(), color.bytes.data(), out.pixelBytes);
    }
    return;
  }
  openForWriting(dst);
  const Block out = blockOf(dst).part(part), in = blockOf(src).part(from);
  // Rows are counted from the bottom of each part, as the two may lie at different heights: with
  // bottoms 300 and 40, i = 5 pairs row 305 with row 45.
  for (int i = 0; i < part.height(); ++i) {
    transferBytes(out.row(part.bottom + i).data(), in.row(from.bottom + i).data(), out.rowBytes(), invert);
  }
}

// One-bit pixels may sit at different places within their bytes in the two images, so bytes cannot
// be copied straight across. Each line goes through a buffer instead, and one tile's row is
// enough, as a group is never wider than a tile.
void transferBits(_RIMAGE& dst, const _RIMAGE& src, const Transfer& blocks, bool invert) {
  std::array<uint8_t, rowBytes(RIP_TILE_SIDE, 1)> row{};
  forEachTile(dst, blocks.dstRect, [&](const RIPTILE&, const tagRECT& group) {
    for (int y = group.bottom; y <= group.top; ++y) {
      const tagRECT line = rowOf(group, y);
      readPixels(src, blocks.sourceOf(line), row.data(), 0);
      if (invert) invertBytes(row.data(), row.data(), row.size());
      writePixels(dst, line, row.data(), 0);
    }
  });
}

// Copies or inverts at equal size. Everything that could make source and destination overlap is
// settled before the tiles are shared out among threads.
void transfer(_RIMAGE& dst, const _RIMAGE& src, const Transfer& blocks, bool invert) {
  if (blocks.isEmpty()) return;
  // In place, a copy has nothing to do, while an inversion can go ahead, as each pixel depends on
  // itself alone.
  if (&dst == &src && blocks.dstRect == blocks.srcRect) {
    if (!invert) return;
  } else if (&dst == &src) {
    // Within one image, tiles written early could be read later as source, so the source area is
    // duplicated first. The duplicate is read with the same `blocks` and has to keep the source's
    // coordinates. The second call sees two images and does not come here again.
    const ImageHandle copy(require(RIPDuplicateImagePart(&src, blocks.srcRect, false)));
    return transfer(dst, *copy, blocks, invert);
  }
  if (dst.type == R_IMG_BW) return transferBits(dst, src, blocks, invert);

  // Each processor takes tiles of the destination, which no other one writes.
  FreshTiles fresh(&dst, blocks.dstRect);
  forEachTileAtOnce(dst, blocks.dstRect, [&](RIPTILE& dstTile, const tagRECT& group, int) {
    // The group's source area need not follow the source's tile grid and can touch up to four
    // tiles.
    const tagRECT wanted = blocks.sourceOf(group);
    forEachTile(src, wanted, [&](const RIPTILE& srcTile, const tagRECT& from) {
      // Moves the piece from source to destination coordinates. With group.left 256 and
      // wanted.left 200 the shift is 56, so a piece that starts at 256 in the source lands at 312.
      const tagRECT part = RIPOffsetRRect(from, group.left - wanted.left, group.bottom - wanted.bottom);
      transferPiece(dstTile, part, srcTile, from, invert);
    });
  });
  // Comes after all tiles are written; an exception on the way skips it.
  fresh.done();
}

// Refuses a source that is empty or reaches beyond its image, before anything is written: a source
// cut short would change the scale.
bool transferScaled(_RIMAGE& dst, const Area& to, const _RIMAGE& src, const Area& from, int mode, bool invert) {
  const tagRECT source = from.within(src.rect);
  if (RIPIsRRectEmpty(source) || source.width() != from.width || source.height() != from.height) return false;

  // Stretching within one image reads from a duplicate, so that no written pixel is read as
  // source.
  const ImageHandle copy(&dst == &src ? require(RIPDuplicateImagePart(&src, source, false)) : nullptr);
  stretch(dst, to, copy ? *copy : src, source, mode);
  // Inverts the stretched result where it lies, with the same area as source and destination.
  if (invert) transfer(dst, dst, Transfer(dst, to, dst, to.x, to.y), true);
  return true;
}

// Multiplies each sample of `dst` by the mask's sample as a share of 255, rounded to nearest: 100
// under 129 gives (12900 + 127) / 255 = 51. A share of 255 keeps the sample and 0 clears it. An
// empty area counts as success, a depth other than 8 bits does not.
bool applyMask(_RIMAGE& dst, const _RIMAGE& src, const Transfer& blocks) {
  if (dst.bitsPerPixel != 8) return false;
  if (blocks.isEmpty()) return true;
  const ImageHandle copy(&dst == &src ? require(RIPDuplicateImagePart(&src, blocks.srcRect, false)) : nullptr);
  forEachTile(dst, blocks.dstRect, [&](RIPTILE& tile, const tagRECT& group) {
    // The block has its own coordinates, so rows are matched below by their distance from each
    // bottom.
    const OwnedBlock mask = copyOf(copy ? copy.get() : &src, blocks.sourceOf(group));
    openForWriting(tile);
    for (int i = 0; i < group.height(); ++i) {
      const std::span<uint8_t> out = blockOf(tile).part(group).row(group.bottom + i);
      std::ranges::transform(out, mask.row(mask.rect.bottom + i), out.begin(),
                             [](int sample, int share) { return static_cast<uint8_t>((sample * share + 127) / 255); });
    }
  });
  return true;
}

// Swaps pixels from both ends towards the middle; with an odd width the middle one stays. Whole
// pixels are swapped, so the samples within one keep their order.
void mirrorRow(uint8_t* row, int width, int bitsPerPixel) {
  const int bytes = bitsPerPixel / 8;
  for (int left = 0, right = width - 1; left < right; ++left, --right) {
    // Bits need a way of their own: `bytes` is 0 here and swap_ranges would move nothing.
    if (bitsPerPixel == 1) {
      const bool leftBit = bitAt(row, left);
      setBit(row, left, bitAt(row, right));
      setBit(row, right, leftBit);
    } else {
      std::swap_ranges(row + left * bytes, row + (left + 1) * bytes, row + right * bytes);
    }
  }
}

}  // namespace
}  // namespace zeb

using namespace zeb;

// Without a context the active one is taken. Answers null if there is no memory for the state.
_RS* RIPCreateRS(const ColorSystem::ColorContext* context) {
  return new (std::nothrow) _RS{context ? *context : ColorSystem::ColorContext::GetActiveColorContext()};
}

void RIPDestroyRS(_RS* state) { delete state; }
// `state` must not be null here, though the blits accept a null one.
void RIPSetStretchMode(_RS* state, int mode) { state->stretchMode = mode; }

// Answers 0 for an operation it does not know, a missing image or images of different depth. The
// two unnamed pointers are ignored.
int RIPStretchBlitInContext(const _RS* state, _RIMAGE* dst, int dstX, int dstY, int dstWidth, int dstHeight,
                            const void*, const _RIMAGE* src, int srcX, int srcY, int srcWidth, int srcHeight,
                            const void*, unsigned rop) {
  const bool invert = rop == RIP_ROP_INVERT;
  const bool isCopy = rop == RIP_ROP_COPY || rop == RIP_ROP_COPY_SCALED || rop == RIP_ROP_COPY_RAW;
  // The sizes decide on scaling, not the operation: the three copy codes are treated alike. Masks
  // are taken at equal size only.
  const bool isScaled = dstWidth != srcWidth || dstHeight != srcHeight;
  if (!isCopy && !invert && (rop != RIP_ROP_MASK || isScaled)) return 0;
  if (!dst || !src || dst->bitsPerPixel != src->bitsPerPixel) return 0;

  const Area to{dstX, dstY, dstWidth, dstHeight};
  return guard(false, [&] {
    if (isScaled) {
      // Without a state, scaling takes the nearest pixel.
      const int mode = state ? state->stretchMode : RIP_STRETCH_NEAREST;
      return transferScaled(*dst, to, *src, {srcX, srcY, srcWidth, srcHeight}, mode, invert);
    }
    const Transfer blocks(*dst, to, *src, srcX, srcY);
    if (rop == RIP_ROP_MASK) return applyMask(*dst, *src, blocks);
    // If no pixels are left to copy, this returns at once and the blit still counts as done.
    transfer(*dst, *src, blocks, invert);
    return true;
  });
}

// Passes one size for both sides, so it never scales and the state's stretch mode plays no part.
int RIPFastBlit(const _RS* state, _RIMAGE* dst, int dstX, int dstY, int width, int height, const _RIMAGE* src, int srcX,
                int srcY) {
  return RIPStretchBlitInContext(state, dst, dstX, dstY, width, height, nullptr, src, srcX, srcY, width, height,
                                 nullptr, RIP_ROP_COPY);
}

// Mirrors left to right within `rect`, cut to the image, or across the whole image if `rect` is
// null.
int RIPMirrorImage(const _RS*, _RIMAGE* image, const tagRECT* rect) {
  if (!image) return 0;
  const tagRECT area = rect ? RIPIntersectRRect(*rect, image->rect) : image->rect;
  return guard(0, [&] {
    // One buffer serves all rows: each is read whole, mirrored and written back before the next.
    std::vector<uint8_t> row(rowBytes(area.width(), image->bitsPerPixel));
    for (int y = area.bottom; y <= area.top; ++y) {
      readPixels(*image, rowOf(area, y), row.data(), 0);
      mirrorRow(row.data(), area.width(), image->bitsPerPixel);
      writePixels(*image, rowOf(area, y), row.data(), 0);
    }
    return 1;
  });
}
