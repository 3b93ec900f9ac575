#include "engine/padded_rows.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace zeb {
namespace {

// How far ahead rows are asked of memory: a few rows' work covers its delay.
constexpr int kRowsAhead = 16;

// Where in a 64-bit number the byte at that place of its memory goes.
constexpr int placeOfByte(int k) { return std::endian::native == std::endian::little ? k : 7 - k; }

}  // namespace

PaddedRows::PaddedRows(const ConstBlock& source, const tagRECT& area, int margin) : rows_(source), left_(area.left) {
  const tagRECT& have = source.rect;
  const tagRECT need{area.left - margin, have.top, area.right + margin, have.bottom};
  if (have.contains(need)) return;

  rows_ = copy_ = OwnedBlock(need, source.pixelBytes);
  const size_t bytes = source.pixelBytes;
  const int before = std::clamp(have.left - need.left, 0, need.width());
  const int after = std::clamp(need.right - have.right, 0, need.width());
  const int shared = need.width() - before - after;
  for (int y = have.bottom; y <= have.top; ++y) {
    uint8_t* out = copy_.row(y).data();
    fillPixels(out, before, source.at(have.left, y), bytes);
    if (shared > 0) std::memcpy(out + before * bytes, source.at(need.left + before, y), shared * bytes);
    fillPixels(out + (before + shared) * bytes, after, source.at(have.right, y), bytes);
  }
}

bool TileRows::holdsColumnsOf(_RIMAGE* image, const tagRECT& area) {
  return IMGGetTileAtPixel(image, area.left, area.bottom)->right >= area.right;
}

TileRows::TileRows(_RIMAGE* image, const tagRECT& block, const tagRECT& area)
    : block_(block),
      left_(area.left),
      right_(area.right),
      beforeX_(std::max(area.left - 1, block.left)),
      afterX_(std::min(area.right + 1, block.right)),
      pixelBytes_(pixelBytesOf(image)),
      kept_{Kept(image), Kept(image), Kept(image)},
      before_(image),
      after_(image) {}

const RowInPlace& TileRows::read(Kept& kept, int y) {
  kept.y = y;
  kept.row.samples = kept.column.at(left_, y);
  // The pixels beside the area lie in the tiles on either side, unless the block ends with the area.
  // Each pixel is stored at once, so that a kernel's load of it need not wait for bytes stored one by one.
  const auto copyPixel = [&](int x, TileColumn& beside, uint8_t* out, int shift) {
    const uint8_t* pixel = x >= left_ && x <= right_ ? kept.column.at(x, y) : beside.at(x, y);
    uint64_t value = 0;
    for (int k = 0; k < pixelBytes_; ++k) value |= uint64_t{pixel[k]} << 8 * placeOfByte(shift + k);
    std::memcpy(out, &value, sizeof(value));
  };
  copyPixel(beforeX_, before_, kept.row.before, static_cast<int>(sizeof(kept.row.before)) - pixelBytes_);
  copyPixel(afterX_, after_, kept.row.after, 0);
  // Each of the pixels beside is on a line of memory of its own, which the processor does not foresee.
  before_.fetchAhead(beforeX_, y + kRowsAhead);
  kept.column.fetchAhead(left_, right_, y + kRowsAhead);
  after_.fetchAhead(afterX_, y + kRowsAhead);
  return kept.row;
}

void TileRows::TileColumn::moveTo(int x, int y) {
  const RIPTILE* tile = IMGGetTileAtPixel(image_, x, y);
  CLR_COLORSPEC color;
  if (!RIPGetTileColor(tile, color)) {
    pixels_ = reader_.tileAt(x, y);
    return;
  }
  const int bytes = pixelBytesOf(image_);
  alignas(uint64_t) uint8_t pixel[8] = {};
  require(RIPGetPixelFromColorSpec(color, tile->pixelFormat, pixel));
  colorRow_.resize(static_cast<size_t>(tile->rect().width()) * bytes);
  fillPixels(colorRow_.data(), tile->rect().width(), pixel, bytes);
  pixels_ = {colorRow_.data(), 0, tile->rect(), bytes};
}

}  // namespace zeb
