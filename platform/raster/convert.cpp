// Blocks from one image type to another.

#include "platform/raster/bits.h"
#include "platform/raster/dither.h"
#include "platform/raster/row_reader.h"
#include "platform/raster/transfer.h"

namespace zeb {
namespace {

constexpr int kMidGray = 128;

// Hands `store(row, pixels)` each destination row's source pixels as those of `type`.
template <class Store>
bool convertRows(const _RS& state, const _RIMAGE& src, const Transfer& blocks, unsigned type, Store&& store) {
  const int width = blocks.dstRect.width();
  const ColorSystem::ColorConverter converter(state.context);
  RowReader reader(src, width);
  // One buffer serves all rows, so a store must use up its pixels before it returns: the next row
  // overwrites them.
  std::vector<uint8_t> pixels(size_t(width) * RIPGetNumPlanesFromType(type));
  // Rows go from the bottom up because error diffusion hands each row's errors to the row rendered
  // after it.
  for (int y = blocks.dstRect.bottom; y <= blocks.dstRect.top; ++y) {
    const tagRECT row = rowOf(blocks.dstRect, y);
    // A failed conversion stops here, and the rows stored before it stay in the destination.
    if (!converter.ConvertPixels(reader.read(blocks.sourceOf(row)), reader.format(), 0, pixels.data(),
                                 RIPGetColorTypeForImageType(type), 0, width, 1)) {
      return false;
    }
    store(row, pixels.data());
  }
  return true;
}

bool convertToBits(const _RS& state, _RIMAGE& dst, const _RIMAGE& src, const Transfer& blocks, int threshold) {
  std::vector<uint8_t> bits(rowBytes(blocks.dstRect.width(), 1));
  return convertRows(state, src, blocks, R_IMG_GRAY, [&](const tagRECT& row, const uint8_t* gray) {
    // With a threshold of 128, gray 127 gives a 0 bit and 128 a 1 bit; 0 or less sets every bit
    // and 256 or more none.
    for (int x = 0; x < row.width(); ++x) setBit(bits.data(), x, gray[x] >= threshold);
    writePixels(dst, row, bits.data(), 0);
  });
}

bool convertToIndices(const _RS& state, _RIMAGE& dst, const _RIMAGE& src, const Transfer& blocks) {
  std::vector<uint8_t> indices(blocks.dstRect.width());
  const std::unique_ptr<Ditherer> ditherer = makeDitherer(state.renderType, *dst.palette, blocks.dstRect.width());
  return convertRows(state, src, blocks, R_IMG_RGB, [&](const tagRECT& row, const uint8_t* rgb) {
    // The row is one pixel high, so row.bottom is its y. Passing the place in the destination
    // keeps the ordered pattern aligned across blocks: pixel 9 takes pattern column 1 whether its
    // block starts at 9 or at 4.
    ditherer->render(indices, rgb, row.left, row.bottom);
    writePixels(dst, row, indices.data(), 0);
  });
}

bool convert(const _RS& state, _RIMAGE& dst, const _RIMAGE& src, const Transfer& blocks) {
  if (dst.type == R_IMG_BW) return convertToBits(state, dst, src, blocks, kMidGray);
  if (dst.type == R_IMG_PALETTED) return convertToIndices(state, dst, src, blocks);
  return convertRows(state, src, blocks, dst.type,
                     [&](const tagRECT& row, const uint8_t* pixels) { writePixels(dst, row, pixels, 0); });
}

}  // namespace
}  // namespace zeb

using namespace zeb;

void RIPSetRenderType(_RS* state, int type) {
  if (state) state->renderType = type;
}

int RIPConvertImageToImage(const _RS* state, _RIMAGE* dst, int dstX, int dstY, const _RIMAGE* src, int srcX, int srcY,
                           int width, int height) {
  if (!dst || !src || lacksPalette(*dst) || lacksPalette(*src)) return 0;
  // One image has one type, so nothing needs converting, and the row loop could read rows it had
  // just written: copying up by one, it would fill row 1 from row 0 and then read row 1.
  if (dst == src) return RIPFastBlit(state, dst, dstX, dstY, width, height, src, srcX, srcY);
  const Transfer blocks(*dst, {dstX, dstY, width, height}, *src, srcX, srcY);
  return guard(false, [&] { return convert(state ? *state : _RS{}, *dst, *src, blocks); });
}

int RIPSetBWImgFromGrayImg(_RIMAGE* dst, int dstX, int dstY, const _RIMAGE* gray, int srcX, int srcY, int width,
                           int height, int threshold) {
  if (!dst || !gray || dst->type != R_IMG_BW || RIPGetColorTypeForImageType(gray->type) != CLR_GRAY) return 0;
  const Transfer blocks(*dst, {dstX, dstY, width, height}, *gray, srcX, srcY);
  return guard(false, [&] { return convertToBits({}, *dst, *gray, blocks, threshold); });
}
